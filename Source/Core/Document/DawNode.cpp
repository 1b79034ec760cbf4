#include "Core/Document/DawNode.h"

#include "Core/Platform/WorkerPool.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace sarnik
{
namespace
{
/** A list of at least this many entries, each with fewer nodes below it, is freed as one piece. */
constexpr std::size_t pieceEntries = 16;

/** Trees with fewer entries in such pieces are freed on the calling thread alone: walking the
    tree for them and waking the helpers would cost more than it saves. */
constexpr std::size_t sideBySideEntries = 16384;

/** What is left of the budget after counting the nodes below the node; 0 once it is used up. */
std::size_t budgetAfterNodesBelow (const DawNode& node, std::size_t budget)
{
    for (const auto& child : node.children)
    {
        if (budget == 0)
            return 0;

        budget = budgetAfterNodesBelow (child, budget - 1);
    }

    return budget;
}

bool isSmallSubtree (const DawNode& node)
{
    return budgetAfterNodesBelow (node, pieceEntries) > 0;
}

/** The pieces of the tree, none inside another: the walk does not go into a piece. */
void gatherPieces (DawNode& node, std::vector<std::vector<DawNode>*>& pieces, std::size_t& entries)
{
    auto& children = node.children;

    if (children.size() >= pieceEntries && isSmallSubtree (children.front()))
    {
        pieces.push_back (&children);
        entries += children.size();
        return;
    }

    for (auto& child : children)
        gatherPieces (child, pieces, entries);
}

/** The 64 MiB-aligned stretch of memory that the storage of a piece's first entry lies in.
    The allocator keeps each thread's blocks in stretches of its own and locks a stretch's
    blocks together; pieces built by one thread share a stretch and go to one helper, so
    that the helpers do not queue for the same lock. */
std::uintptr_t storageStretch (const std::vector<DawNode>& piece)
{
    const auto& first = piece.front();
    const void* storage = first.attributes.empty() ? static_cast<const void*> (piece.data())
                                                   : static_cast<const void*> (first.attributes.data());
    return reinterpret_cast<std::uintptr_t> (storage) >> 26;
}

struct PieceGroup
{
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t entries = 0;
};
} // namespace

void freeDawTreeSideBySide (DawNode& root) noexcept
{
    if (WorkerPool::helperCount() == 0)
        return;

    try
    {
        std::vector<std::vector<DawNode>*> pieces;
        std::size_t entries = 0;
        gatherPieces (root, pieces, entries);

        if (entries < sideBySideEntries)
            return;

        std::vector<std::pair<std::uintptr_t, std::vector<DawNode>*>> byStretch;
        byStretch.reserve (pieces.size());

        for (auto* piece : pieces)
            byStretch.emplace_back (storageStretch (*piece), piece);

        std::sort (byStretch.begin(), byStretch.end());

        std::vector<PieceGroup> groups;

        for (std::size_t i = 0; i < byStretch.size(); ++i)
        {
            if (i == 0 || byStretch[i].first != byStretch[i - 1].first)
                groups.push_back ({i, i, 0});

            groups.back().end = i + 1;
            groups.back().entries += byStretch[i].second->size();
        }

        // The largest groups first, so that the last to finish is a small one.
        std::sort (groups.begin(), groups.end(),
                   [] (const PieceGroup& a, const PieceGroup& b) { return a.entries > b.entries; });

        // A batch that cannot be started leaves nothing running: the caller frees all.
        const auto batch = WorkerPool::start (groups.size(),
                                                   [&groups, &byStretch] (std::size_t g)
                                                   {
                                                       for (auto i = groups[g].first; i < groups[g].end; ++i)
                                                           byStretch[i].second->clear();
                                                   });
        WorkerPool::collect (batch.get());
    }
    catch (...)
    {
        // Whatever is left is freed with the tree.
    }
}

DawDocumentCheck& DawDocumentCheck::operator= (const DawDocumentCheck& other)
{
    if (this != &other)
        *this = DawDocumentCheck (other);

    return *this;
}

DawDocumentCheck& DawDocumentCheck::operator= (DawDocumentCheck&& other) noexcept
{
    if (this != &other)
    {
        const DawDocumentCheck old (std::move (*this));
        project = std::move (other.project);
        metadata = std::move (other.metadata);
        errors = std::move (other.errors);
        partsLeftOut = other.partsLeftOut;
        complete = other.complete;
        errorCount = other.errorCount;
    }

    return *this;
}

DawDocumentCheck::~DawDocumentCheck()
{
    if (project.has_value())
        freeDawTreeSideBySide (*project);
}

DawNode::DawNode (DawNode&& other) noexcept
    : name (std::move (other.name)), attributes (std::move (other.attributes)), children (std::move (other.children)),
      text (std::move (other.text)), leftOut (std::move (other.leftOut)),
      automationLeftOut (std::move (other.automationLeftOut))
{
    // A moved-from string is only "valid but unspecified"; the checker relies on an empty source.
    other.name.clear();
    other.attributes.clear();
    other.children.clear();
    other.text.clear();
    other.leftOut.clear();
    other.automationLeftOut.clear();
}

DawNode& DawNode::operator= (DawNode&& other) noexcept
{
    if (this != &other)
    {
        // Keep the old children alive until the new ones are in place: other may lie inside them.
        auto oldChildren = std::move (children);
        name = std::move (other.name);
        attributes = std::move (other.attributes);
        children = std::move (other.children);
        text = std::move (other.text);
        leftOut = std::move (other.leftOut);
        automationLeftOut = std::move (other.automationLeftOut);
        other.name.clear();
        other.attributes.clear();
        other.children.clear();
        other.text.clear();
        other.leftOut.clear();
        other.automationLeftOut.clear();
    }
    return *this;
}

} // namespace sarnik
