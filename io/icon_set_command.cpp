// The window's icon set and cursor commands, without widgets.
#include "io/icon_set_command.h"

#include <filesystem>

#include "io/cursor_file.h"
#include "seam/user_interface.h"

namespace {

void ShowFailure(CUserInterface& ui, const std::string& text) {
    ui.MessageBox(text, "Error", MessageIcon::Stop, MessageButtons::Ok);
}

}  // namespace

std::vector<const CIcoImage*> GetCommandItems(const CImageCollection& images,
                                              const CRowSelection& rows) {
    std::vector<const CIcoImage*> items;
    for (int row : rows.GetSelectedRows()) {
        const int index = rows.GetItemData(row);
        if (index >= 0 && static_cast<size_t>(index) < images.m_arrImages.size())
            items.push_back(&images.m_arrImages[static_cast<size_t>(index)]);
    }
    if (items.empty())
        for (const CIcoImage& item : images.m_arrImages)
            items.push_back(&item);
    return items;
}

std::string DefaultIconSetName(const std::vector<const CIcoImage*>& items) {
    if (!items.empty()) {
        const std::string stem =
            std::filesystem::path(items.front()->m_strFileName).stem().string();
        if (!stem.empty())
            return stem;
    }
    return "icon";
}

bool RunIconSetCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                       CIconSetValues& values, CIconSetOutcome& outcome) {
    outcome = {};
    if (items.empty())
        return false;
    values.name = DefaultIconSetName(items);
    if (!ui.ShowIconSetDialog(values))
        return false;

    CIconSetOptions options;
    const std::pair<bool, IconSetTarget> targets[] = {{values.favicon, IconSetTarget::Favicon},
                                                      {values.windows, IconSetTarget::Windows},
                                                      {values.macos, IconSetTarget::Macos},
                                                      {values.linuxTheme, IconSetTarget::Linux}};
    for (const auto& [checked, target] : targets)
        if (checked)
            options.targets.push_back(target);
    options.name = values.name;
    options.folder = values.folder;
    options.background = {kit::ColorBlue(values.background), kit::ColorGreen(values.background),
                          kit::ColorRed(values.background), 0};
    options.existing = IconSetExisting::Ask;
    for (const CIcoImage* item : items)
        if (options.vectorSource.empty() && IsVectorSourcePath(item->m_strFileName))
            options.vectorSource = item->m_strFileName;

    CIconSetWriter writer(ui);
    if (!writer.Write(items, options, outcome)) {
        if (!outcome.cancelled)
            ShowFailure(ui, outcome.error);
        return false;
    }
    if (!outcome.htmlLinks.empty())
        ui.ShowTextToCopy("Favicon <link> Lines", outcome.htmlLinks);
    return true;
}

bool RunCursorExportCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                            std::string& path) {
    if (items.empty())
        return false;
    CExportDialogFields fields;
    fields.title = "Export as Cursor";
    fields.filter = "Windows Cursor (*.cur)|*.cur|";
    fields.filterIndex = 1;
    if (!ui.ShowExportDialog(fields) || fields.path.empty())
        return false;
    path = fields.path;
    if (std::filesystem::path(path).extension() != ".cur")
        path += ".cur";
    std::string error;
    if (!WriteCursorFile(items, CHotSpotRequest{}, path, error)) {
        ShowFailure(ui, error);
        return false;
    }
    return true;
}
