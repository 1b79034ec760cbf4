#pragma once

// Values that many rows of a large read hold alike, kept once: a row holds an
// 8-byte handle to one immutable value with a count of its holders, so a
// million clips of a few hundred track names hold a few hundred strings. A
// handle without a value reads as the empty value. Handles may be copied and
// dropped on any thread; the value itself never changes.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sarnik
{

template <typename T> class Shared
{
public:
    Shared() noexcept = default;
    Shared (T value) : node (new Node{{1}, std::move (value)}) {}
    /** A list written out in braces, as for the list itself. */
    Shared (std::initializer_list<typename T::value_type> list) : Shared (T (list)) {}
    Shared (const Shared& other) noexcept : node (other.node) { retain(); }
    Shared (Shared&& other) noexcept : node (std::exchange (other.node, nullptr)) {}
    ~Shared() { release(); }

    Shared& operator= (const Shared& other) noexcept
    {
        Shared copy (other);
        std::swap (node, copy.node);
        return *this;
    }

    Shared& operator= (Shared&& other) noexcept
    {
        std::swap (node, other.node);
        return *this;
    }

    const T& get() const noexcept { return node != nullptr ? node->value : none(); }
    operator const T&() const noexcept { return get(); }
    const T* operator->() const noexcept { return &get(); }

    auto begin() const noexcept { return get().begin(); }
    auto end() const noexcept { return get().end(); }
    std::size_t size() const noexcept { return get().size(); }
    bool empty() const noexcept { return get().empty(); }

    /** True when both hold the very same value (not merely an equal one). */
    bool sameAs (const Shared& other) const noexcept { return node == other.node; }

    friend bool operator== (const Shared& a, const Shared& b) { return a.node == b.node || a.get() == b.get(); }
    friend bool operator== (const Shared& a, const T& b) { return a.get() == b; }

private:
    template <typename> friend class SharedSource;

    struct Node
    {
        std::atomic<std::uint32_t> holders;
        T value;
    };

    /** Takes over one holder already counted. */
    static Shared adopt (Node* counted) noexcept
    {
        Shared handle;
        handle.node = counted;
        return handle;
    }

    static const T& none() noexcept
    {
        static const T empty{};
        return empty;
    }

    void retain() noexcept
    {
        if (node != nullptr)
            node->holders.fetch_add (1, std::memory_order_relaxed);
    }

    void release() noexcept
    {
        if (node != nullptr && node->holders.fetch_sub (1, std::memory_order_acq_rel) == 1)
            delete node;
        node = nullptr;
    }

    Node* node = nullptr;
};

/** Hands out handles to one value with their holders counted in batches: a read
    that gives the value to a million rows counts a few thousand times, not a
    million. The holders not handed out are given back when the source goes, so
    the count never falls below the handles alive. For one thread at a time. */
template <typename T> class SharedSource
{
public:
    SharedSource() noexcept = default;
    explicit SharedSource (Shared<T> value) noexcept : held (std::move (value)) {}
    SharedSource (SharedSource&& other) noexcept
        : held (std::move (other.held)), spare (std::exchange (other.spare, 0))
    {
    }
    SharedSource& operator= (SharedSource&& other) noexcept
    {
        giveBack();
        held = std::move (other.held);
        spare = std::exchange (other.spare, 0);
        return *this;
    }
    ~SharedSource() { giveBack(); }

    const Shared<T>& value() const noexcept { return held; }

    Shared<T> handle() noexcept
    {
        if (held.node == nullptr)
            return {};
        if (spare == 0)
        {
            held.node->holders.fetch_add (batch, std::memory_order_relaxed);
            spare = batch;
        }
        --spare;
        return Shared<T>::adopt (held.node);
    }

private:
    static constexpr std::uint32_t batch = 4096;
    Shared<T> held;
    std::uint32_t spare = 0;

    void giveBack() noexcept
    {
        // The held handle keeps the count above zero here; it lets go after.
        if (held.node != nullptr && spare > 0)
            held.node->holders.fetch_sub (spare, std::memory_order_relaxed);
        spare = 0;
    }
};

/** A shared UTF-8 text that reads and compares like a std::string. */
class SharedText : public Shared<std::string>
{
public:
    SharedText() noexcept = default;
    // An empty text holds nothing.
    SharedText (std::string text) : Shared (text.empty() ? Shared() : Shared (std::move (text))) {}
    SharedText (const char* text) : SharedText (std::string (text)) {}
    explicit SharedText (std::string_view text) : SharedText (std::string (text)) {}
    /** A handle to a text, as a SharedSource hands it out. */
    explicit SharedText (Shared<std::string>&& handle) noexcept : Shared (std::move (handle)) {}

    const std::string& str() const noexcept { return get(); }
    void clear() noexcept { *this = SharedText(); }
    const char* c_str() const noexcept { return get().c_str(); }
    const char* data() const noexcept { return get().data(); }
    operator std::string_view() const noexcept { return get(); }

    friend bool operator== (const SharedText& a, const SharedText& b)
    {
        return a.sameAs (b) || a.get() == b.get();
    }
    friend bool operator== (const SharedText& a, const std::string& b) { return a.get() == b; }
    friend bool operator== (const SharedText& a, std::string_view b) { return std::string_view (a.get()) == b; }
    friend bool operator== (const SharedText& a, const char* b) { return a.get() == b; }
    friend bool operator< (const SharedText& a, const SharedText& b) { return a.get() < b.get(); }
    friend std::string operator+ (const std::string& a, const SharedText& b) { return a + b.get(); }
    friend std::string operator+ (const SharedText& a, const std::string& b) { return a.get() + b; }
    friend std::string operator+ (const char* a, const SharedText& b) { return a + b.get(); }
    friend std::string operator+ (const SharedText& a, const char* b) { return a.get() + b; }
};

/** Hands out one SharedText per distinct text during a read; the texts stay
    with their holders when the pool goes. A text's index stands for it where a
    read meets it again, as a project's facts for each of its clips. */
class SharedTextPool
{
public:
    /** The index of no text, whose handle is empty. */
    static constexpr std::uint32_t none = ~std::uint32_t (0);

    SharedText get (std::string_view text) { return at (indexOf (text)); }

    /** The index of the text, added when new; none for an empty text. */
    std::uint32_t indexOf (std::string_view text)
    {
        if (text.empty())
            return none;
        if (2 * (texts.size() + 1) > slots.size())
            grow();
        const auto hash = std::hash<std::string_view>{}(text);
        for (auto i = hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1))
        {
            auto& slot = slots[i];
            if (slot.index == none)
            {
                texts.emplace_back (SharedText{std::string (text)});
                slot = {hash, &texts.back().value().get(), (std::uint32_t) (texts.size() - 1)};
                return slot.index;
            }
            if (slot.hash == hash && std::string_view (*slot.text) == text)
                return slot.index;
        }
    }

    /** A handle to the text of an index that indexOf gave. */
    SharedText at (std::uint32_t index) noexcept
    {
        return index == none ? SharedText() : SharedText (texts[index].handle());
    }

    std::size_t size() const noexcept { return texts.size(); }

private:
    // Open addressing in one array, at most half full: a read of a million rows
    // finds its text with one probe instead of a walk through scattered nodes.
    struct Slot
    {
        std::size_t hash = 0;
        /** The text itself, which stays where it is while the pool holds it: one step less per probe. */
        const std::string* text = nullptr;
        std::uint32_t index = none;
    };
    std::vector<Slot> slots;
    std::vector<SharedSource<std::string>> texts;

    void grow()
    {
        std::vector<Slot> old (std::max<std::size_t> (64, 2 * slots.size()));
        old.swap (slots);
        for (const auto& slot : old)
            if (slot.index != none)
            {
                auto i = slot.hash & (slots.size() - 1);
                while (slots[i].index != none)
                    i = (i + 1) & (slots.size() - 1);
                slots[i] = slot;
            }
    }
};

} // namespace sarnik
