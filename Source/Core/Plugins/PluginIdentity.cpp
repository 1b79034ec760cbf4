#include "Core/Plugins/PluginIdentity.h"

#include <array>

namespace sarnik
{
namespace
{
bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

std::string pluginBundleName (std::string_view name)
{
    std::string key;
    key.reserve (name.size());
    bool pendingBlank = false;
    for (const char c : name)
    {
        if (isBlank (c))
        {
            pendingBlank = !key.empty();
            continue;
        }
        if (pendingBlank)
            key += ' ';
        pendingBlank = false;
        key += (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    }

    static constexpr std::array<std::string_view, 8> suffixes{".component", ".vst3", ".vst", ".dll",
                                                              ".clap",      "(x64)", "_x64", " x64"};
    for (bool cut = true; cut;)
    {
        cut = false;
        for (const auto suffix : suffixes)
        {
            if (key.size() > suffix.size() && std::string_view (key).substr (key.size() - suffix.size()) == suffix)
            {
                key.resize (key.size() - suffix.size());
                while (!key.empty() && key.back() == ' ')
                    key.pop_back();
                cut = true;
            }
        }
    }
    return key;
}

} // namespace sarnik
