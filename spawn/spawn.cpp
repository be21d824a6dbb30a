// The process runner: posix_spawn with close-on-exec pipes, a reader thread that
// polls the output pipe, the child (through a pidfd) and a cancel descriptor, so
// that the end of the child is seen even when a grandchild keeps the pipe open.
#include "spawn/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

extern char** environ;

namespace {

constexpr size_t kPieceSize = 80;
// One read takes up to this much of what waits in the pipe; it is handed on in
// pieces of kPieceSize, so a command that prints a lot costs few system calls.
constexpr size_t kReadSize = 64 * 1024;
// After the child has ended, at most this much waiting output is still handed on
// (a grandchild that keeps writing cannot keep the run alive).
constexpr size_t kMaxDrainBytes = 1 << 20;
// Without a pidfd the reader looks at the child this often (milliseconds).
constexpr int kProbeIntervalMs = 50;

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int OpenProcessFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

// Lowers the calling thread's scheduling priority a little (Linux keeps a nice
// value per thread).
void LowerThreadPriority() {
    const id_t tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0 && current < 19)
        ::setpriority(PRIO_PROCESS, tid, current + 1 > 19 ? 19 : current + 1);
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

}  // namespace

CSpawn::CSpawn() = default;

CSpawn::~CSpawn() {
    TearDown();
    ReapOrphans();
}

bool CSpawn::Execute(CSpawnConsumer* pConsumer, int nWaitMilliseconds) {
    m_pConsumer = pConsumer;
    TearDown();

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw CSpawnError(kSpawnStdoutPipeFailed);
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        CloseFd(out[0]);
        CloseFd(out[1]);
        throw CSpawnError(kSpawnStdinPipeFailed);
    }
    auto closeAll = [&] {
        CloseFd(out[0]);
        CloseFd(out[1]);
        CloseFd(in[0]);
        CloseFd(in[1]);
    };
    // Our ends never block: the reader polls, and typed input to a child that does
    // not read is dropped rather than freezing the caller.
    if (::fcntl(out[0], F_SETFL, O_NONBLOCK) != 0 || ::fcntl(in[1], F_SETFL, O_NONBLOCK) != 0) {
        closeAll();
        throw CSpawnError(kSpawnDuplicateFailed);
    }
    int cancel = ::eventfd(0, EFD_CLOEXEC);
    if (cancel < 0) {
        closeAll();
        throw CSpawnError(kSpawnThreadFailed);
    }

    pid_t pid = -1;
    {
        SpawnSetup setup;
        // dup2 clears close-on-exec on the target, so the child keeps exactly 0, 1, 2.
        const char* failure = nullptr;
        if (::posix_spawn_file_actions_adddup2(&setup.actions, in[0], 0) != 0)
            failure = kSpawnRedirectStdinFailed;
        else if (::posix_spawn_file_actions_adddup2(&setup.actions, out[1], 1) != 0 ||
                 ::posix_spawn_file_actions_adddup2(&setup.actions, out[1], 2) != 0)
            failure = kSpawnRedirectStdoutFailed;
        else if (!m_strWorkingFolder.empty() &&
                 ::posix_spawn_file_actions_addchdir_np(&setup.actions,
                                                        m_strWorkingFolder.c_str()) != 0)
            failure = kSpawnCreateProcessFailed;
        if (failure) {
            closeAll();
            ::close(cancel);
            throw CSpawnError(failure);
        }
        // The child starts with default signal handling and no blocked signals, even
        // if this program ignores SIGPIPE or blocks signals in this thread.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        ::posix_spawnattr_setsigmask(&setup.attributes, &none);
        ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
        ::posix_spawnattr_setflags(&setup.attributes,
                                   POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::vector<std::string> args = m_arrArguments;
        if (args.empty()) {
            const char* shell = ::getenv("SHELL");
            args = {shell && *shell ? shell : "/bin/sh", "-c", m_strCommand};
        }
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const bool hasPath = args[0].find('/') != std::string::npos;
        const int rc = hasPath ? ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes,
                                               argv.data(), environ)
                               : ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes,
                                                argv.data(), environ);
        // The child's ends are the child's alone: once they are closed here, the
        // output pipe reports its end when the child (and its children) let go of it.
        CloseFd(in[0]);
        CloseFd(out[1]);
        if (rc != 0) {
            closeAll();
            ::close(cancel);
            throw CSpawnError(kSpawnCreateProcessFailed);
        }
    }

    m_hStdoutRead = out[0];
    {
        std::lock_guard<std::mutex> lock(m_inputMutex);
        m_hStdinWrite = in[1];
    }
    m_hCancel = cancel;
    m_hProcess = OpenProcessFd(pid);
    m_nChildPid = pid;
    m_bChildEnded = false;
    m_nProcessId = static_cast<int>(pid);
    m_bReading = true;
    try {
        m_readerThread = std::thread(&CSpawn::ReaderThread, this);
    } catch (const std::system_error&) {
        m_bReading = false;
        TearDown();
        throw CSpawnError(kSpawnThreadFailed);
    }

    std::unique_lock<std::mutex> lock(m_runMutex);
    m_runEnded.wait_for(lock, std::chrono::milliseconds(nWaitMilliseconds),
                        [this] { return !m_bReading; });
    return true;
}

bool CSpawn::IsRunning() const {
    const int pid = m_nProcessId;
    if (pid == -1 || m_bChildEnded)
        return false;
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    // WNOWAIT: only look; the reader thread collects the child.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == 0;
}

void CSpawn::SendInput(const char* pszText) {
    if (!pszText)
        return;
    std::lock_guard<std::mutex> lock(m_inputMutex);
    if (m_hStdinWrite < 0)
        return;
    // A child that has closed its input would raise SIGPIPE here; block it for this
    // write and discard one raised by it.
    sigset_t pipeSet, previous, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &previous);
    const char* p = pszText;
    size_t left = std::strlen(pszText);
    while (left > 0) {
        const ssize_t n = ::write(m_hStdinWrite, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (!wasPending) {
        const timespec zero{0, 0};
        while (::sigtimedwait(&pipeSet, nullptr, &zero) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void CSpawn::ReaderThread() {
    LowerThreadPriority();
    std::vector<char> buffer(kReadSize);
    bool outputOpen = true;
    for (;;) {
        pollfd fds[3] = {{m_hCancel, POLLIN, 0},
                         {outputOpen ? m_hStdoutRead : -1, POLLIN, 0},
                         {m_hProcess, POLLIN, 0}};
        const int timeout = m_hProcess >= 0 ? -1 : kProbeIntervalMs;
        if (::poll(fds, 3, timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            return;  // torn down: no further calls of the consumer
        if (outputOpen && fds[1].revents) {
            const ssize_t n = ::read(m_hStdoutRead, buffer.data(), buffer.size());
            if (n > 0) {
                DeliverPieces(buffer.data(), static_cast<size_t>(n));
                continue;  // output first; the child is looked at when the pipe is empty
            }
            if (n == 0 || (errno != EINTR && errno != EAGAIN))
                outputOpen = false;
        }
        if (ProbeChildEnded(true)) {
            if (outputOpen)
                DrainOutput(buffer);
            break;
        }
    }
    EndRun();
}

void CSpawn::DeliverPieces(const char* pData, size_t nLength) {
    char piece[kPieceSize + 1];
    for (size_t at = 0; at < nLength; at += kPieceSize) {
        const size_t length = std::min(kPieceSize, nLength - at);
        std::memcpy(piece, pData + at, length);
        Deliver(piece, length);
    }
}

void CSpawn::Deliver(char* pBuffer, size_t nLength) {
    pBuffer[nLength] = '\0';
    CSpawnConsumer* consumer = m_pConsumer;
    if (!consumer)
        return;
    if (m_bForwardOutput)
        consumer->OnOutput(pBuffer, nLength);
    else
        consumer->OnOutput("", nLength);
}

bool CSpawn::ProbeChildEnded(bool bReap) {
    if (m_bChildEnded)
        return true;
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    const int rc =
        ::waitid(P_PID, static_cast<id_t>(m_nChildPid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (rc == 0 && info.si_pid == 0)
        return false;
    // Ended (or no longer ours to wait for). Mark it before collecting, so that
    // IsRunning never asks about a process id the system may hand out again.
    m_bChildEnded = true;
    if (bReap && rc == 0) {
        int status = 0;
        while (::waitpid(m_nChildPid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return true;
}

void CSpawn::DrainOutput(std::vector<char>& buffer) {
    size_t drained = 0;
    while (drained < kMaxDrainBytes) {
        const ssize_t n =
            ::read(m_hStdoutRead, buffer.data(), std::min(buffer.size(), kMaxDrainBytes - drained));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        DeliverPieces(buffer.data(), static_cast<size_t>(n));
        drained += static_cast<size_t>(n);
    }
}

void CSpawn::EndRun() {
    CloseFd(m_hStdoutRead);
    CloseInput();
    m_nProcessId = -1;
    if (CSpawnConsumer* consumer = m_pConsumer)
        consumer->OnRunEnded();
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        m_bReading = false;
    }
    m_runEnded.notify_all();
}

void CSpawn::CloseInput() {
    std::lock_guard<std::mutex> lock(m_inputMutex);
    CloseFd(m_hStdinWrite);
}

void CSpawn::TearDown() {
    if (m_readerThread.joinable()) {
        const uint64_t one = 1;
        if (m_bReading) {
            while (::write(m_hCancel, &one, sizeof one) < 0 && errno == EINTR) {
            }
        }
        m_readerThread.join();
    }
    CloseFd(m_hStdoutRead);
    CloseInput();
    CloseFd(m_hCancel);
    CloseFd(m_hProcess);
    if (m_nChildPid > 0 && !m_bChildEnded)
        m_arrOrphans.push_back(m_nChildPid);
    m_nChildPid = -1;
    m_nProcessId = -1;
    m_bReading = false;
    m_bChildEnded = false;
    ReapOrphans();
}

void CSpawn::ReapOrphans() {
    std::vector<pid_t> running;
    for (const pid_t pid : m_arrOrphans) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == 0)
            running.push_back(pid);
    }
    m_arrOrphans.swap(running);
}
