#pragma once
// Sets environment variables for one test and puts the old values back afterwards.

#include <cstdlib>
#include <string>
#include <vector>

namespace servoprog::testing {

class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // value nullptr: the variable is removed.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr)
            put(name, value);
        else
            remove(name);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                put(it->name.c_str(), it->value.c_str());
            else
                remove(it->name.c_str());
        }
    }

  private:
    static void put(const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value);  // on Windows an empty value removes the variable
#else
        ::setenv(name, value, 1);
#endif
    }
    static void remove(const char* name) {
#ifdef _WIN32
        _putenv_s(name, "");
#else
        ::unsetenv(name);
#endif
    }

    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

}  // namespace servoprog::testing
