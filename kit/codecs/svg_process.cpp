// The renderer module's SVG side: a document's own size and its drawing at given sizes,
// each done by velmora-svg-draw (kit/svg_child/svg_child.h), started afresh beside
// this module over memory shared with it, under a time limit. Nothing librsvg and the
// libraries under it keep, leak or lock stays in the program's process, and what they
// print (a Rust panic's backtrace) goes nowhere: the child's output goes to /dev/null.
#include "kit/codecs/svg_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/codecs/svg.h"
#include "kit/file_io.h"
#include "kit/svg_child/svg_child.h"

extern char** environ;

namespace kit::codecs::svg {

using svg_child::kLibraryFailed;
using svg_child::kSvgChildErrorFd;
using svg_child::kSvgChildMemoryFd;
using svg_child::kSvgChildProgram;
using svg_child::pixelOffsets;
using svg_child::PixelSize;
using svg_child::svgResultOffset;

namespace {

// The memory shared with the child: the document, then the results.
struct SharedMemory {
    int fd = -1;
    void* address = MAP_FAILED;
    size_t bytes = 0;
    ~SharedMemory() {
        if (address != MAP_FAILED)
            ::munmap(address, bytes);
        if (fd >= 0)
            ::close(fd);
    }
    uint8_t* results(size_t documentBytes) const {
        return static_cast<uint8_t*>(address) + svgResultOffset(documentBytes);
    }
};

// The descriptor moved to 10 or above, close-on-exec, so that the child's 3 and 4 can be
// set from it whatever numbers the two had; -1 when it cannot be.
int highDescriptor(int fd) {
    const int high = fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    if (fd >= 0)
        ::close(fd);
    return high;
}

// velmora-svg-draw beside the program, else where the build put it (tests and tools run
// from folders of their own).
std::string childProgram() {
    const std::string beside = kit::programFolder() + "/" + kSvgChildProgram;
    if (::access(beside.c_str(), X_OK) == 0)
        return beside;
#ifdef VELMORA_SVG_CHILD
    if (::access(VELMORA_SVG_CHILD, X_OK) == 0)
        return VELMORA_SVG_CHILD;
#endif
    return beside;
}

// posix_spawn's file actions and attributes, released on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Starts the child with the arguments after its name, the shared memory as descriptor 3
// and the pipe's write end as 4, in a process group of its own (so that a drawing past
// its time is ended with its helper), signals at their defaults and none blocked.
pid_t startChild(const std::vector<std::string>& arguments, int memory, int pipe,
                 std::string& error) {
    const std::string program = childProgram();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    SpawnSetup setup;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    pid_t pid = -1;
    int failed =
        ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    for (const int output : {STDOUT_FILENO, STDERR_FILENO})
        failed = failed ? failed
                        : ::posix_spawn_file_actions_addopen(&setup.actions, output, "/dev/null",
                                                             O_WRONLY, 0);
    failed = failed ? failed
                    : ::posix_spawn_file_actions_adddup2(&setup.actions, memory, kSvgChildMemoryFd);
    failed = failed ? failed
                    : ::posix_spawn_file_actions_adddup2(&setup.actions, pipe, kSvgChildErrorFd);
    failed = failed ? failed : ::posix_spawnattr_setpgroup(&setup.attributes, 0);
    failed = failed ? failed : ::posix_spawnattr_setsigmask(&setup.attributes, &none);
    failed = failed ? failed : ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
    failed = failed ? failed
                    : ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP |
                                                                        POSIX_SPAWN_SETSIGMASK |
                                                                        POSIX_SPAWN_SETSIGDEF);
    failed = failed ? failed
                    : ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                    argv.data(), environ);
    if (failed) {
        error = "SVG: cannot start drawing: " + program + ": " + std::strerror(failed);
        return -1;
    }
    return pid;
}

// Runs the child with the arguments over shared memory that holds the document (size
// bytes) and then resultBytes for its results, and waits for its end for at most
// `seconds`. False with an "SVG: ..." error when it fails, stops on a signal or takes
// longer; outOfMemory is set when the shared memory cannot be had.
bool runChild(const uint8_t* data, size_t size, size_t resultBytes,
              const std::vector<std::string>& arguments, double seconds, SharedMemory& shared,
              bool& outOfMemory, std::string& error) {
    outOfMemory = true;
    error = "SVG: out of memory";
    shared.bytes = svgResultOffset(size) + resultBytes;
    shared.fd = highDescriptor(::memfd_create("velmora-svg", MFD_CLOEXEC));
    if (shared.fd < 0 || ::ftruncate(shared.fd, static_cast<off_t>(shared.bytes)) != 0)
        return false;
    shared.address =
        ::mmap(nullptr, shared.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, shared.fd, 0);
    if (shared.address == MAP_FAILED)
        return false;
    std::memcpy(shared.address, data, size);
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    fds[0] = highDescriptor(fds[0]);
    fds[1] = highDescriptor(fds[1]);
    outOfMemory = false;
    error.clear();
    const pid_t pid =
        fds[0] < 0 || fds[1] < 0 ? -1 : startChild(arguments, shared.fd, fds[1], error);
    if (fds[1] >= 0)
        ::close(fds[1]);
    if (pid < 0) {
        if (fds[0] >= 0)
            ::close(fds[0]);
        if (error.empty())
            error = "SVG: cannot start drawing";
        return false;
    }
    // Wait for the children's end of the pipe to close (they end), or for the time to pass.
    std::string message;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd watch{fds[0], POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char chunk[256];
        const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
        if (got > 0 && message.size() < 4096)
            message.append(chunk, static_cast<size_t>(got));
        else if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            break;
    }
    ::close(fds[0]);
    if (timedOut) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", seconds);
        error = std::string("SVG: the drawing takes longer than ") + limit + " s";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = !message.empty()      ? message
                : WIFSIGNALED(status) ? std::string(kLibraryFailed)
                                      : std::string("SVG: the drawing cannot be drawn");
        return false;
    }
    return true;
}

}  // namespace

bool measureSvgDocument(const uint8_t* data, size_t size, double& width, double& height,
                        std::string& error) {
    SharedMemory shared;
    bool outOfMemory = false;
    if (!runChild(data, size, 2 * sizeof(double), {"measure", std::to_string(size)},
                  svg::kDrawSeconds, shared, outOfMemory, error))
        return false;
    double measured[2];
    std::memcpy(measured, shared.results(size), sizeof measured);
    width = measured[0];
    height = measured[1];
    return true;
}

bool renderSvgDocument(const uint8_t* data, size_t size, const uint32_t* widths,
                       const uint32_t* heights, size_t count, double seconds,
                       std::vector<uint8_t*>& pixelsOut, std::string& error) {
    std::vector<PixelSize> sizes;
    std::vector<std::string> arguments{"draw", std::to_string(size)};
    for (size_t i = 0; i < count; ++i) {
        const uint32_t width = widths[i];
        const uint32_t height = heights[i];
        if (width == 0 || height == 0 || width > svg::kMaxDrawSide || height > svg::kMaxDrawSide) {
            error = "SVG: cannot draw at " + std::to_string(width) + "x" + std::to_string(height) +
                    ": at most " + std::to_string(svg::kMaxDrawSide) + " pixels a side";
            return false;
        }
        sizes.push_back({width, height});
        arguments.push_back(std::to_string(width) + "x" + std::to_string(height));
    }
    if (sizes.empty()) {
        error = "SVG: no size to draw at";
        return false;
    }
    const auto outOfMemoryFor = [&] {
        error = sizes.size() == 1
                    ? "SVG: out of memory for a " + std::to_string(sizes[0].width) + "x" +
                          std::to_string(sizes[0].height) + " drawing"
                    : "SVG: out of memory for " + std::to_string(sizes.size()) + " drawings";
        return false;
    };
    // A drawing that takes longer than the time given is ended in the child, and nothing it
    // does reaches this process but the pixels and one line of text.
    std::vector<size_t> offsets;
    const size_t total = pixelOffsets(sizes, offsets);
    SharedMemory shared;
    bool outOfMemory = false;
    if (!runChild(data, size, total, arguments, seconds, shared, outOfMemory, error))
        return outOfMemory ? outOfMemoryFor() : false;
    const uint8_t* pixels = shared.results(size);
    std::vector<uint8_t*> buffers;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const size_t bytes = size_t{sizes[i].width} * sizes[i].height * 4;
        auto* buffer = static_cast<uint8_t*>(std::malloc(bytes));
        if (!buffer) {
            for (uint8_t* made : buffers)
                std::free(made);
            return outOfMemoryFor();
        }
        std::memcpy(buffer, pixels + offsets[i], bytes);
        buffers.push_back(buffer);
    }
    pixelsOut = std::move(buffers);
    return true;
}

}  // namespace kit::codecs::svg
