// CPSDSpawnConsumer: the program's one consumer. It writes every piece of output into
// the console window and clears m_bConverterRunning as soon as it finds the runner's
// child ended, which ends the Photoshop import's wait for the converter.
#pragma once

#include <atomic>

#include "spawn/spawn.h"
#include "spawn/spawn_consumer.h"

class CPSDSpawnConsumer : public CSpawnConsumer {
public:
    ~CPSDSpawnConsumer() override = default;

    // Clears m_bConverterRunning when the runner's child is no longer running, and
    // only then appends the text (up to its terminating zero) to the console.
    void OnOutput(const char* pszText, size_t nLength) override;
    // The run is over: the converter has ended.
    void OnRunEnded() override;

    // The runner whose child this consumer watches.
    CSpawn* m_pSpawn = nullptr;
    // 1 from the start of a conversion until the converter has ended (or a close of
    // the main window cancels the wait); written and read on two threads.
    std::atomic<int> m_bConverterRunning{0};
};
