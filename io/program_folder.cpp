// The running program's folder.
#include "io/program_folder.h"

#include "kit/file_io.h"

std::string GetProgramFolder() {
    return kit::programFolder();
}
