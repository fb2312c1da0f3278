#pragma once

#include <filesystem>
#include <string>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// A folder the calling thread may not write into, for the life of the guard: its write permission is taken
// away and, for a superuser, so is the right to pass over permissions (only from this thread's effective
// set, so the guard can give it back). Restore lets the folder be written again before the guard ends.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const std::string& folder) : _folder(folder) { Apply(); }
    ~ReadOnlyFolder() { Restore(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    void Apply()
    {
        std::error_code error;
        std::filesystem::permissions(_folder,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, error);
        SetOverride(false);
    }
    void Restore()
    {
        SetOverride(true);
        std::error_code error;
        std::filesystem::permissions(_folder, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, error);
    }

private:
    static void SetOverride(bool on)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) != 0)
            return;
        const unsigned bit = 1u << CAP_DAC_OVERRIDE;
        if (!(data[0].permitted & bit))
            return; // not a superuser: the permissions hold anyway
        data[0].effective = on ? (data[0].effective | bit) : (data[0].effective & ~bit);
        syscall(SYS_capset, &header, data);
    }

    std::string _folder;
};
