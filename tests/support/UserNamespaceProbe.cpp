// A small program for the user-namespace tests: prints "system" when it runs in the system's user namespace by
// IsSystemUserNamespace, else "own". With the argument "refuse-openat2=ENOSYS" or "refuse-openat2=EPERM" it
// first sets a seccomp filter that refuses openat2 with that error (as a kernel before Linux 5.6 does, or a
// filter any user may set for a process of their own); where no filter can be set it prints "unfiltered" and
// ends with 3.
#include "UserNamespace.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace {

bool RefuseOpenat2(int AErrno)
{
    // Only the syscall number is looked at: the probe makes no calls of another architecture's numbering.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(AErrno) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        const char* refuse = "refuse-openat2=";
        if (std::strncmp(argv[1], refuse, std::strlen(refuse)) != 0)
            return 2;
        const char* name = argv[1] + std::strlen(refuse);
        const int error = std::strcmp(name, "ENOSYS") == 0 ? ENOSYS : std::strcmp(name, "EPERM") == 0 ? EPERM : 0;
        if (error == 0)
            return 2;
        if (!RefuseOpenat2(error)) {
            std::printf("unfiltered\n");
            return 3;
        }
    }
    std::printf("%s\n", IsSystemUserNamespace() ? "system" : "own");
    return 0;
}
