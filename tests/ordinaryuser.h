#pragma once

#include <sys/types.h>
#include <unistd.h>

// Lets the modes of files and folders apply while it lives, as they do to an ordinary user: root may
// make files in any folder. Under root the process takes the identity of "nobody", real as well as
// effective so that access() agrees, and keeps root as its saved identity to come back to; under any
// other user nothing changes.
class OrdinaryUser
{
public:
    OrdinaryUser()
    {
        if (geteuid() != 0) {
            active = true;
            return;
        }
        switched = setresuid(nobody, nobody, 0) == 0;
        active = switched;
    }
    ~OrdinaryUser()
    {
        if (switched && setresuid(0, 0, 0) != 0)
            _exit(1);
    }
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    bool isActive() const { return active; }

private:
    static constexpr uid_t nobody = 65534;
    bool active = false;
    bool switched = false;
};
