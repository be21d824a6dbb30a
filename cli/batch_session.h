// CBatchSession: what velmora-cli's batch commands share: the collection and its
// plain list, the import pipeline with the Photoshop converter (installed beside
// velmora-cli), the seam without questions, and the edits and export that follow.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cli/cli_user_interface.h"
#include "cli/edit_options.h"
#include "io/export_options.h"
#include "io/export_pipeline.h"
#include "io/import_pipeline.h"
#include "io/psd_conversion.h"
#include "model/image_collection.h"
#include "model/plain_item_list.h"
#include "ops/size_set.h"
#include "seam/frame_flags.h"
#include "spawn/console_output.h"
#include "spawn/psd_spawn_consumer.h"
#include "spawn/spawn.h"

// The converter's console: kept, and shown on standard error only when an import fails.
class CBufferedConsole : public CConsoleOutput {
public:
    void AppendText(const std::string& text) override;
    void ClearText() override;
    std::string Text() const;

private:
    mutable std::mutex m_mutex;
    std::string m_strText;
};

class CBatchSession {
public:
    CBatchSession();
    ~CBatchSession();

    // Imports every page of every input; false (after saying why on standard error)
    // when an input is missing, unreadable, of an unknown format or fails to decode.
    // forSizes: the pages are only made into sizes (MakeSizes, an icon set), so vector
    // drawings are measured, not drawn (their sizes are drawn from the source).
    bool Import(const std::vector<std::string>& inputs, bool forSizes = false);
    // Replaces each input's pages by square icons of the sizes, each size from the page
    // ChooseSizeSource picks among the input's pages (MakeSizeSet). With forced sources
    // (--source) the inputs make one set together instead, named after the first input:
    // a forced size from its own pages, any other from all the inputs' pages.
    bool MakeSizes(const std::vector<std::string>& inputs, const std::vector<int>& sizes,
                   const CSizeSetOptions& options = {}, const CForcedSources& forced = {});
    // Applies the edit options to every item, then sorts as the list does.
    void Edit(const std::vector<CEditStep>& edits);

    CImageCollection m_images;
    CPlainItemList m_list{m_images};
    CCliUserInterface m_ui;
    CExportOptions m_options;
    CExportPipeline m_exporter{m_images, m_ui, m_options};

private:
    CFrameFlags m_flags;
    CBufferedConsole m_console;
    CPSDSpawnConsumer m_consumer;
    // Declared after the consumer: the runner goes first.
    std::unique_ptr<CSpawn> m_pSpawn;
    std::unique_ptr<CPsdConversion> m_pPsd;
    std::unique_ptr<CImportPipeline> m_pImporter;
};

// Whether the two paths name one file (the same file reached two ways included).
bool IsSameFile(const std::string& a, const std::string& b);

// True, with a message on standard error, when the output file is one of the inputs.
bool OutputIsAnInput(const std::vector<std::string>& inputs, const std::string& output);

// "16,32,48" into sizes (1..1024 each), a preset's name ("windows") into its sizes;
// false for anything else.
bool ParseSizeList(const std::string& text, std::vector<int>& sizes);
