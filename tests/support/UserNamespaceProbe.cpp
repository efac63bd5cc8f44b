// A small program for the user-namespace tests: prints what ProcessUserNamespace tells ("system", "own" or
// "untold"). With the argument "refuse-openat2=ENOSYS" or "refuse-openat2=EPERM" it first sets a seccomp filter
// that refuses openat2 with that error (as a kernel before Linux 5.6 does, or a filter any user may set for a
// process of their own). With "hide-map" it sets a filter, as any user may, that answers the open of the map and
// every look at the ns/user entry with ENOENT, as a kernel without user namespaces would (the filter knows the
// names by their addresses, so the probe judges itself by names it holds). Where no filter can be set it prints
// "unfiltered" and ends with 3.
#include "UserNamespace.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

const char* KindWord(UserNamespaceKind AKind)
{
    switch (AKind) {
    case UserNamespaceKind::System: return "system";
    case UserNamespaceKind::Own: return "own";
    case UserNamespaceKind::Untold: return "untold";
    }
    return "?";
}

// A call answered with an error: every call of the number ANr, or (AName set) only those whose second argument
// (the path of an openat2 or a stat) is the text at AName.
struct Answer
{
    long Nr;
    const void* Name;
    int Errno;
};

bool SetFilter(const std::vector<Answer>& AAnswers)
{
    // Only the syscall number and the path's address are looked at: the probe makes no calls of another
    // architecture's numbering.
    std::vector<sock_filter> filter;
    const auto word = [](std::size_t AOffset) -> sock_filter { return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, std::uint32_t(AOffset)); };
    const std::size_t nr = offsetof(seccomp_data, nr);
    const std::size_t path = offsetof(seccomp_data, args) + sizeof(std::uint64_t);
    for (const Answer& a : AAnswers) {
        const sock_filter error = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(a.Errno) & SECCOMP_RET_DATA));
        filter.push_back(word(nr));
        if (!a.Name) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(a.Nr), 0, 1));
            filter.push_back(error);
            continue;
        }
        const auto address = reinterpret_cast<std::uint64_t>(a.Name);
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(a.Nr), 0, 5));
        filter.push_back(word(path));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(address), 0, 3));
        filter.push_back(word(path + 4));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(address >> 32), 0, 1));
        filter.push_back(error);
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

int Unfiltered()
{
    std::printf("unfiltered\n");
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "hide-map") == 0) {
        const QByteArray map("uid_map");
        const QByteArray user("user");
        std::vector<Answer> answers{{SYS_openat2, map.constData(), ENOENT}};
        for (const long stat : {long(SYS_newfstatat), long(SYS_statx)})
            answers.push_back({stat, user.constData(), ENOENT});
        if (!SetFilter(answers))
            return Unfiltered();
        std::printf("%s\n", KindWord(ProcessUserNamespaceIn(QStringLiteral("/proc"), ::getpid(), map)));
        return 0;
    }
    if (argc > 1) {
        const char* refuse = "refuse-openat2=";
        if (std::strncmp(argv[1], refuse, std::strlen(refuse)) != 0)
            return 2;
        const char* name = argv[1] + std::strlen(refuse);
        const int error = std::strcmp(name, "ENOSYS") == 0 ? ENOSYS : std::strcmp(name, "EPERM") == 0 ? EPERM : 0;
        if (error == 0)
            return 2;
        if (!SetFilter({{SYS_openat2, nullptr, error}}))
            return Unfiltered();
    }
    std::printf("%s\n", KindWord(ProcessUserNamespace()));
    return 0;
}
