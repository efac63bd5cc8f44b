#pragma once
// The one application component of this test process, loaded as the program's owner would, and a guard
// for its options.
#include "application/kwAppl.h"

#include <memory>

namespace talvex::test {

inline TApplicationSkemaKW& Appl()
{
    static const std::unique_ptr<TApplicationSkemaKW> appl = [] {
        auto a = std::make_unique<TApplicationSkemaKW>();
        a->Loaded();
        return a;
    }();
    return *appl;
}

class OptionsGuard
{
public:
    explicit OptionsGuard(TOptApplicationKWSet options) : saved(Appl().OptionsKW) { Appl().OptionsKW = options; }
    ~OptionsGuard() { Appl().OptionsKW = saved; }
    OptionsGuard(const OptionsGuard&) = delete;
    OptionsGuard& operator=(const OptionsGuard&) = delete;

private:
    TOptApplicationKWSet saved;
};

} // namespace talvex::test
