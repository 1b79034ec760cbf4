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

std::string looseNameKey (std::string_view name)
{
    const auto whole = pluginBundleName (name);
    auto key = whole;
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    const auto cutDigits = [&] {
        while (!key.empty() && isDigit (key.back()))
            key.pop_back();
    };
    if (!key.empty() && isDigit (key.back()))
    {
        cutDigits();
        if (key.empty())
            return {};
        bool keepWhole = false;
        while (!key.empty() && key.back() == '.')
        {
            if (key.size() == 1 || !isDigit (key[key.size() - 2]))
            {
                keepWhole = true;
                break;
            }
            key.pop_back();
            cutDigits();
            if (key.empty())
                return {};
        }
        if (keepWhole)
            key = whole;
        else
        {
            if (!key.empty() && key.back() == 'v')
                key.pop_back();
            if (!key.empty() && (key.back() == ' ' || key.back() == '_' || key.back() == '-'))
                key.pop_back();
        }
    }
    std::string out;
    out.reserve (key.size());
    for (const char c : key)
        if (c != ' ')
            out += c;
    return out;
}

} // namespace sarnik
