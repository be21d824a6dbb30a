// CSpawn: the process runner. Starts one child at a time, either a command through
// the user's shell or a program directly (no shell), with its standard input and
// output on pipes, and hands the child's output to a consumer from a reader thread.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "spawn/spawn_consumer.h"

// The failure of CSpawn::Execute; what() is one of the texts below, exactly.
class CSpawnError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kSpawnStdoutPipeFailed = "Stdout pipe creation failed\n";
inline constexpr const char* kSpawnRedirectStdoutFailed = "Redirecting STDOUT failed\n";
inline constexpr const char* kSpawnDuplicateFailed = "DuplicateHandle failed\n";
inline constexpr const char* kSpawnStdinPipeFailed = "Stdin pipe creation failed\n";
inline constexpr const char* kSpawnRedirectStdinFailed = "Redirecting Stdin failed\n";
inline constexpr const char* kSpawnThreadFailed = "Cannot start read-redirect thread!\n";
inline constexpr const char* kSpawnCreateProcessFailed = "Create process failed";

class CSpawn {
public:
    CSpawn();
    // Tears down a run in progress (stops reading, closes our pipe ends); the child
    // itself is not ended.
    virtual ~CSpawn();
    CSpawn(const CSpawn&) = delete;
    CSpawn& operator=(const CSpawn&) = delete;

    // Starts a run with the given consumer, first tearing down a run still in
    // progress. The consumer must outlive the run: until the runner is destroyed or
    // the next Execute returns, the reader thread may still be calling it (even after
    // it has seen the child end). With m_arrArguments empty the child is `SHELL -c m_strCommand`
    // (SHELL from the environment, else /bin/sh); otherwise m_arrArguments is the program and its
    // arguments, started directly without a shell. Standard output and error go to one pipe that
    // the reader thread reads in pieces of at most 80 bytes. Waits up to nWaitMilliseconds for the
    // run to end, then returns true. Throws CSpawnError with one of the texts above when the run
    // cannot be started.
    bool Execute(CSpawnConsumer* pConsumer, int nWaitMilliseconds = 1000);

    // True while the child of the current run has not ended.
    bool IsRunning() const;

    // Writes the text's bytes to the child's standard input. The result is not
    // tested: a child that has ended or does not read loses the text.
    void SendInput(const char* pszText);

    // Tears down a run still in progress, as Execute does first: its reader stops and
    // calls the consumer no more; the child itself is not ended. Nothing without a run.
    void TearDown();

    // The command to run, set by the caller before Execute; also the text shown for
    // a direct start.
    std::string m_strCommand;
    // When not empty: the program (a path, or a name looked up in PATH) and its
    // arguments, each one argument as it is. Set by the caller before Execute.
    std::vector<std::string> m_arrArguments;
    // The child's working folder; empty: ours.
    std::string m_strWorkingFolder;
    // 1: the consumer receives each piece read; 0: an empty text with the piece's length.
    std::atomic<bool> m_bForwardOutput{false};

private:
    void ReaderThread();
    // Hands what one read took to the consumer, in pieces of at most 80 bytes.
    void DeliverPieces(const char* pData, size_t nLength);
    // Hands one piece to the consumer (pBuffer has room for a terminating zero).
    void Deliver(char* pBuffer, size_t nLength);
    // Whether the child has ended; with bReap the ended child is also collected.
    bool ProbeChildEnded(bool bReap);
    // Reads what is still waiting in the output pipe after the child has ended.
    void DrainOutput(std::vector<char>& buffer);
    // The reader's end of a run: closes the pipes and tells the consumer.
    void EndRun();
    void CloseInput();
    // Collects torn-down children that have ended since.
    void ReapOrphans();

    int m_hStdinWrite = -1;  // guarded by m_inputMutex
    int m_hStdoutRead = -1;  // the reader's while it runs
    int m_hProcess = -1;     // a descriptor of the child (pidfd), -1 if the kernel has none
    int m_hCancel = -1;      // written to stop the reader
    pid_t m_nChildPid = -1;  // the current run's child, until torn down
    std::thread m_readerThread;
    std::atomic<bool> m_bReading{false};  // a reader thread is handling a run
    std::atomic<int> m_nProcessId{-1};    // -1 when no run is active
    std::atomic<bool> m_bChildEnded{false};
    std::atomic<CSpawnConsumer*> m_pConsumer{nullptr};
    std::vector<pid_t> m_arrOrphans;  // torn-down children not yet collected
    std::mutex m_inputMutex;
    std::mutex m_runMutex;
    std::condition_variable m_runEnded;
};
