// Fixtures over an item collection: the items, the scripted user interface and a plain
// row list over them; and the same with a preview state and the operation dispatcher.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "model/image_collection.h"
#include "model/plain_item_list.h"
#include "ops/dispatcher.h"
#include "ops/preview_state.h"
#include "support/scripted_ui.h"

struct CCollectionFixture {
    CImageCollection images;
    CScriptedUserInterface ui;
    std::unique_ptr<CPlainItemList> list;

    explicit CCollectionFixture(std::vector<CIcoImage> items) {
        images.m_arrImages = std::move(items);
        list = std::make_unique<CPlainItemList>(images);
    }
};

struct CDispatcherFixture : CCollectionFixture {
    CPreviewState preview;
    std::unique_ptr<COperationDispatcher> dispatcher;

    explicit CDispatcherFixture(std::vector<CIcoImage> items)
        : CCollectionFixture(std::move(items)) {
        dispatcher = std::make_unique<COperationDispatcher>(images, *list, ui, preview);
    }
};
