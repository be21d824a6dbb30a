// CFilePermissionsApply: while it lives, file permissions bind the calling thread even
// when the tests run as root (whose override of them is dropped from the thread's
// effective capabilities and given back afterwards), so a read-only file cannot be
// opened for writing, as for an ordinary user.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class CFilePermissionsApply {
public:
    CFilePermissionsApply() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_bChanged = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~CFilePermissionsApply() {
        if (m_bChanged)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    CFilePermissionsApply(const CFilePermissionsApply&) = delete;
    CFilePermissionsApply& operator=(const CFilePermissionsApply&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_bChanged = false;
};
