// CRotateValues: the values of the rotate dialog without widgets.
#pragma once

#include <string>

class CRotateValues {
public:
    // Dialog shown: "No Antialias" selected.
    void OnInitDialog();
    void OnMethodSelected(int comboIndex);
    // OK: the angle field's text into angle. Digits with an optional leading '-' and
    // one decimal separator are accepted (a negative angle turns anticlockwise);
    // false for anything else, which keeps the dialog open.
    bool OnOK(const std::string& angleText);

    double angle = 0.0;
    int method = 1;
    bool keepSize = false;
};
