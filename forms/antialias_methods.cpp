// Combo index <-> interpolation-method value.
#include "forms/antialias_methods.h"

// Any index outside the table, such as -1 or 6, gives 1, the first entry's value.
int AntialiasMethodFromIndex(int comboIndex) {
    if (comboIndex < 0 || comboIndex >= static_cast<int>(kAntialiasMethods.size()))
        return 1;
    return kAntialiasMethods[static_cast<std::size_t>(comboIndex)].method;
}

// The first entry holding the value wins; an unknown value selects index 0, "No Antialias".
int AntialiasIndexFromMethod(int method) {
    for (std::size_t i = 0; i < kAntialiasMethods.size(); ++i) {
        if (kAntialiasMethods[i].method == method)
            return static_cast<int>(i);
    }
    return 0;
}
