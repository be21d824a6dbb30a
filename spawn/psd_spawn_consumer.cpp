// The program's consumer of run output: end-of-converter flag, then the console.
#include "spawn/psd_spawn_consumer.h"

#include <cstring>
#include <string>

void CPSDSpawnConsumer::OnOutput(const char* pszText, size_t nLength) {
    // The flag comes first: the console may be slow to take the text, and the
    // waiting import must not depend on it. Once clear (a run that is not the
    // converter's) there is nothing to clear, and no need to ask the system.
    if (m_bConverterRunning != 0 && (!m_pSpawn || !m_pSpawn->IsRunning()))
        m_bConverterRunning = 0;
    if (m_pConsole && pszText)
        m_pConsole->AppendText(std::string(pszText, ::strnlen(pszText, nLength)));
}

void CPSDSpawnConsumer::OnRunEnded() {
    m_bConverterRunning = 0;
}
