// The window's icon set and cursor commands, without widgets.
#include "io/icon_set_command.h"

#include <algorithm>
#include <filesystem>

#include "io/cursor_file.h"
#include "io/export_pipeline.h"
#include "kit/file_io.h"
#include "model/item_snapshot.h"
#include "ops/size_set.h"
#include "seam/long_work.h"
#include "seam/user_interface.h"

namespace {

// The text as a sentence: a full stop added unless it ends with one (or ! or ?).
std::string AsSentence(std::string text) {
    // e.g. "Disk full" becomes "Disk full.", "Done!" stays as it is, and "" becomes ".".
    if (text.empty() || (text.back() != '.' && text.back() != '!' && text.back() != '?'))
        text += '.';
    return text;
}

void ShowFailure(CUserInterface& ui, const std::string& text) {
    ui.MessageBox(AsSentence(text), "Error", MessageIcon::Stop, MessageButtons::Ok);
}

// Targets go in this table's fixed order, whatever order the dialog shows them in. Packed colours
// are split into RgbQuad order (blue, green, red) with 0 as the fourth value.
CIconSetOptions OptionsFrom(const CIconSetValues& values,
                            const std::vector<const CIcoImage*>& items) {
    CIconSetOptions options;
    const std::pair<bool, IconSetTarget> targets[] = {
        {values.favicon, IconSetTarget::Favicon}, {values.windows, IconSetTarget::Windows},
        {values.macos, IconSetTarget::Macos},     {values.linuxTheme, IconSetTarget::Linux},
        {values.store, IconSetTarget::Store},     {values.android, IconSetTarget::Android},
        {values.ios, IconSetTarget::Ios}};
    for (const auto& [checked, target] : targets)
        if (checked)
            options.targets.push_back(target);
    options.name = values.name;
    options.folder = values.folder;
    options.pixelFit = values.pixelFit;
    options.background = {kit::ColorBlue(values.background), kit::ColorGreen(values.background),
                          kit::ColorRed(values.background), 0};
    // Ask makes Place put a question before replacing existing files.
    options.existing = IconSetExisting::Ask;
    options.startUrl = values.startUrl;
    options.display = values.display;
    // When no theme colour is set, options keeps its default themeColor.
    if (values.themeColorSet)
        options.themeColor =
            kit::RgbQuad{kit::ColorBlue(values.themeColor), kit::ColorGreen(values.themeColor),
                         kit::ColorRed(values.themeColor), 0};
    options.macosGrid = values.macosGrid;
    // The shadow depends on the grid: a checked shadow with an unchecked grid gives false.
    options.macosShadow = values.macosGrid && values.macosShadow;
    options.androidScale = values.androidScale;
    options.androidBackground = {kit::ColorBlue(values.androidBackground),
                                 kit::ColorGreen(values.androidBackground),
                                 kit::ColorRed(values.androidBackground), 0};
    options.iosLegacy = values.iosLegacy;
    // Only the first item whose path IsVectorSourcePath accepts is kept; later ones are ignored.
    for (const CIcoImage* item : items)
        if (options.vectorSource.empty() && IsVectorSourcePath(item->m_strFileName))
            options.vectorSource = item->m_strFileName;
    return options;
}

// What the dialog's source lists show of an item: its row number, file name and size.
std::string SourceName(size_t index, const CIcoImage& item) {
    // Rows count from 1. e.g. index 0 with "C:/art/logo.png" at 32 x 32 gives "1: logo.png (32 x
    // 32)".
    return std::to_string(index + 1) + ": " +
           std::filesystem::path(item.m_strFileName).filename().string() + " (" +
           std::to_string(item.width()) + " x " + std::to_string(item.height()) + ")";
}

// The picture sources the values choose, as items of the snapshot taken of them.
void ChooseSources(const CIconSetValues& values, const std::vector<const CIcoImage*>& chosen,
                   CIconSetOptions& options) {
    // This order must match the order in which RunIconSetCommand fills chosen (foreground,
    // monochrome, dark, tinted). chosen must hold at least four entries.
    const std::pair<int, std::vector<const CIcoImage*>*> sources[] = {
        {values.foregroundSource, &options.androidForegroundItems},
        {values.monochromeSource, &options.monochromeItems},
        {values.darkSource, &options.darkItems},
        {values.tintedSource, &options.tintedItems}};
    // A null entry leaves that list as OptionsFrom left it.
    for (size_t i = 0; i < std::size(sources); ++i)
        if (chosen[i])
            *sources[i].second = {chosen[i]};
}

// The first letter in upper case.
std::string Capitalised(std::string text) {
    // Only ASCII a to z is changed, e.g. "sizes 16 px" becomes "Sizes 16 px".
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

std::vector<const CIcoImage*> GetCommandItems(const CImageCollection& images,
                                              const CRowSelection& rows) {
    // Maps a row to its item through the row's item data. A negative or out-of-range index gives
    // null.
    const auto itemOf = [&](int row) -> const CIcoImage* {
        const int index = rows.GetItemData(row);
        return index >= 0 && static_cast<size_t>(index) < images.m_arrImages.size()
                   ? &images.m_arrImages[static_cast<size_t>(index)]
                   : nullptr;
    };
    std::vector<const CIcoImage*> items;
    const std::vector<int> selected = rows.GetSelectedRows();
    // Walking the rows on screen, not the selection, keeps the list's display order; each row is
    // looked up in selected.
    for (int row : rows.GetRowsOnScreen())
        if (const CIcoImage* item = itemOf(row);
            item && std::find(selected.begin(), selected.end(), row) != selected.end())
            items.push_back(item);
    // Nothing selected, or no selected row with a valid item, falls back to the whole list.
    return items.empty() ? GetListItems(images, rows) : items;
}

std::vector<const CIcoImage*> GetListItems(const CImageCollection& images,
                                           const CRowSelection& rows) {
    std::vector<const CIcoImage*> items;
    for (int row : rows.GetRowsOnScreen())
        if (const int index = rows.GetItemData(row);
            index >= 0 && static_cast<size_t>(index) < images.m_arrImages.size())
            items.push_back(&images.m_arrImages[static_cast<size_t>(index)]);
    // With no valid rows, every item in the collection's own order is used.
    if (items.empty())
        for (const CIcoImage& item : images.m_arrImages)
            items.push_back(&item);
    return items;
}

std::string DefaultIconSetName(const std::vector<const CIcoImage*>& items) {
    // e.g. "C:/art/logo.ico" gives "logo"; a file name with an empty stem gives "icon".
    if (!items.empty()) {
        const std::string stem =
            std::filesystem::path(items.front()->m_strFileName).stem().string();
        if (!stem.empty())
            return stem;
    }
    return "icon";
}

bool RunIconSetCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                       CIconSetValues& values, CIconSetOutcome& outcome, CFrameFlags* flags,
                       const std::vector<const CIcoImage*>& listItems) {
    // Reset first, so that a false return carries nothing over from an earlier run.
    outcome = {};
    if (items.empty())
        return false;
    if (!values.nameTyped)
        values.name = DefaultIconSetName(items);
    // The sources offered are the list's items; a choice made for other items is dropped.
    const std::vector<const CIcoImage*>& sourceItems = listItems.empty() ? items : listItems;
    std::vector<std::string> names;
    for (size_t i = 0; i < sourceItems.size(); ++i)
        names.push_back(SourceName(i, *sourceItems[i]));
    // A change in the names (other items, order or sizes) could make the stored indexes point at
    // other pictures, so all four are reset to -1 (none).
    if (names != values.sourceNames) {
        values.sourceNames = names;
        values.foregroundSource = values.monochromeSource = -1;
        values.darkSource = values.tintedSource = -1;
    }
    for (;;) {
        // Remembered so that an edit of the name in the dialog can be told apart from no edit.
        const std::string offered = values.name;
        if (!ui.ShowIconSetDialog(values))
            return false;
        values.sourceNames = names;  // what the choices index, whatever the dialog gave back
        // Editing the name back to the default clears nameTyped, so the next run follows the items
        // again.
        if (values.name != offered)
            values.nameTyped = values.name != DefaultIconSetName(items);

        CIconSetOptions options = OptionsFrom(values, items);
        CIconSetWriter writer(ui);
        // Prepare reads this snapshot's items. The chosen sources go into a second snapshot below,
        // so they are handed over the same way.
        const CItemSnapshot sources(items);
        std::vector<const CIcoImage*> chosen;
        for (int index : {values.foregroundSource, values.monochromeSource, values.darkSource,
                          values.tintedSource})
            chosen.push_back(index >= 0 && static_cast<size_t>(index) < sourceItems.size()
                                 ? sourceItems[static_cast<size_t>(index)]
                                 : nullptr);
        std::vector<const CIcoImage*> present;
        for (const CIcoImage* item : chosen)
            if (item)
                present.push_back(item);
        const CItemSnapshot chosenCopies(present);
        // next walks chosenCopies in the order present was built, so each non-null entry gets its
        // own copy. e.g. {A, null, B, null} gives {A', null, B', null}.
        for (size_t i = 0, next = 0; i < chosen.size(); ++i)
            if (chosen[i])
                chosen[i] = chosenCopies.Items()[next++];
        ChooseSources(values, chosen, options);
        bool prepared = false;
        // A false return from RunLongWork is taken as Cancel. The command ends without reopening
        // the dialog.
        if (!RunLongWork(ui, flags, "Making the icon set...", [&](CWorkProgress&) {
                prepared = writer.Prepare(sources.Items(), options, outcome);
            })) {
            outcome.cancelled = true;
            return false;
        }
        // A failed preparation shows its message and reopens the dialog with the values kept.
        if (!prepared) {
            ShowFailure(ui, outcome.error);
            continue;
        }
        if (!writer.Place(options, outcome)) {
            // No to replacing, or a failed write: back to the dialog, the values kept.
            if (!outcome.cancelled)
                ShowFailure(ui, outcome.error);
            continue;
        }
        break;
    }
    // e.g. 1 gives "(1 file)" and 3 gives "(3 files)".
    const size_t count = outcome.writtenPaths.size();
    ui.ShowStatusText("Exported the icon set (" + std::to_string(count) +
                      (count == 1 ? " file" : " files") + ") to " + values.folder);
    if (!outcome.enlargedSizes.empty())
        ui.MessageBox("The icon set was written to " + values.folder + ".\n" +
                          Capitalised(EnlargedSizesText(outcome.enlargedSizes)) + ".",
                      "Export Icon Set", MessageIcon::Information, MessageButtons::Ok);
    // Each text box appears only when its target produced lines.
    if (!outcome.htmlLinks.empty())
        ui.ShowTextToCopy("Favicon <link> Lines", outcome.htmlLinks);
    if (!outcome.storeManifestLines.empty())
        ui.ShowTextToCopy("Package.appxmanifest Lines", outcome.storeManifestLines);
    return true;
}

bool RunCursorExportCommand(CUserInterface& ui, const std::vector<const CIcoImage*>& items,
                            std::string& path, CFrameFlags* flags, CursorExportKind kind) {
    if (items.empty())
        return false;
    // Checked before the save dialog, so no file is asked for when frames differ in size.
    const bool animated = kind == CursorExportKind::Animated;
    if (animated) {
        const std::string sizeError = AnimatedCursorSizeError(items);
        if (!sizeError.empty()) {
            ShowFailure(ui, sizeError);
            return false;
        }
    }
    const std::string extension = animated ? ".ani" : ".cur";
    CExportDialogFields fields;
    fields.title = animated ? "Export as Animated Cursor" : "Export as Cursor";
    fields.filter = animated ? "Animated Cursor (*.ani)|*.ani|" : "Windows Cursor (*.cur)|*.cur|";
    fields.filterIndex = 1;
    for (;;) {
        if (!ui.ShowExportDialog(fields) || fields.path.empty())
            return false;
        path = fields.path;
        // e.g. "arrow" becomes "arrow.cur", and "arrow.png" becomes "arrow.png.cur".
        if (std::filesystem::path(path).extension() != extension)
            path += extension;
        // No to replacing reopens the save dialog; only Yes, or no existing file, goes on.
        if (ConfirmReplace(ui, path, fields.title))
            break;
    }
    const CItemSnapshot snapshot(items);
    std::vector<const CIcoImage*> ordered = snapshot.Items();
    // A cursor's images go largest first, as icons are written (items of one size keep
    // their order); an animation's frames keep the order given.
    if (!animated)
        std::stable_sort(
            ordered.begin(), ordered.end(), [](const CIcoImage* a, const CIcoImage* b) {
                // Areas are taken in uint64_t so that large sides cannot overflow int. Using >
                // gives descending order.
                return uint64_t{a->width()} * a->height() > uint64_t{b->width()} * b->height();
            });
    std::vector<uint8_t> bytes;
    std::string error;
    bool encoded = false;
    // A cancelled long work ends the command with no message.
    if (!RunLongWork(
            ui, flags, "Writing " + std::filesystem::path(path).filename().string() + "...",
            [&](CWorkProgress&) {
                encoded = animated
                              ? EncodeAnimatedCursorFile(ordered, CHotSpotRequest{},
                                                         kDefaultFrameMs, path, bytes, error)
                              : EncodeCursorFile(ordered, CHotSpotRequest{}, path, bytes, error);
            }))
        return false;
    std::string writeError;
    // The file is written only after encoding succeeded, and the write error is prefixed with the
    // path.
    if (encoded && !kit::writeFileAtomic(path, bytes.data(), bytes.size(), writeError))
        error = path + ": " + writeError;
    // Either the encoder's message or the write's reaches the person, never both.
    if (!encoded || !writeError.empty()) {
        ShowFailure(ui, error);
        return false;
    }
    // The count is the number of images in a cursor, or of frames in an animation.
    const size_t count = ordered.size();
    ui.ShowStatusText(animated ? "Exported an animated cursor of " + std::to_string(count) +
                                     (count == 1 ? " frame" : " frames") + " to " + path
                               : "Exported a cursor of " + std::to_string(count) +
                                     (count == 1 ? " image" : " images") + " to " + path);
    return true;
}
