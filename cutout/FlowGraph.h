// Minimum cut of a graph with 16-bit capacities by two search trees (a source tree and a sink tree)
// grown from the terminals, augmentation where they meet, and adoption of orphaned nodes.
#pragma once

#include "cutout/LargeArray.h"

#include <cstdint>
#include <vector>

namespace cutout {

class FlowGraph {
public:
    using NodeId = int;
    using Capacity = std::int16_t;
    using ErrorFunction = void (*)(const char* message);

    // The callback, when given, hears "Not enough memory!" before the CCutoutError is thrown.
    explicit FlowGraph(ErrorFunction error = nullptr);

    // Back to no nodes and no flow, keeping the storage for the next graph.
    void Clear();
    // Room for the nodes and sister-arc pairs to come, so that building costs few allocations.
    void Reserve(int nodes, int edges);

    NodeId AddNode();
    // Two arcs: i to j with capacity c, j to i with capacity rc.
    void AddEdge(NodeId i, NodeId j, Capacity c, Capacity rc);
    // Adds min(s, t) to the flow; the node keeps s - t (positive: from the source, negative: to the sink).
    void SetTerminalCaps(NodeId i, Capacity s, Capacity t);
    // Lays every node's arcs out side by side, in the order of its list, for the search; MaxFlow
    // does it unless it was done after the last edge came.
    void Compact();
    int MaxFlow();
    // True when the node is in no search tree or in the sink tree.
    bool IsSinkSide(NodeId i) const;

    int NodeCount() const { return static_cast<int>(m_nodes.size()); }

private:
    static constexpr int kNone = -1;     // no parent (free node), no arc, not active
    static constexpr int kTerminal = -2; // parent marker: linked to its terminal
    static constexpr int kOrphan = -3;   // parent marker: waiting for adoption
    static constexpr int kInfinite = 1000000000;

    struct Node {
        int firstArc;
        int parent;
        int nextActive;
        int timeStamp;
        int distance;
        std::int16_t isSink;
        Capacity trCap;
    };
    struct Arc {
        int head;
        int next;
        int sister;
        Capacity rCap;
    };
    struct Orphan {
        int node;
        int next;
    };

    int Sister(int a) const { return m_arcs[a].sister; }
    void SetActive(int i);
    int NextActive();
    void Augment(int middle);
    void OrphanFront(int i);
    void OrphanRear(int i);
    int TakeOrphanEntry();
    void ProcessSourceOrphan(int i);
    void ProcessSinkOrphan(int i);
    [[noreturn]] void OutOfMemory() const;

    LargeVector<Node> m_nodes;
    LargeVector<Arc> m_arcs;
    LargeVector<Arc> m_spareArcs;
    LargeVector<int> m_arcPlace;
    LargeVector<int> m_blockEnd;
    std::vector<Orphan> m_orphanPool; // recycled through m_orphanFree
    int m_orphanFree = kNone;
    ErrorFunction m_error;
    int m_flow = 0;
    bool m_compact = false; // the arcs are laid out for the search
    int m_activeFirst[2] = {kNone, kNone};
    int m_activeLast[2] = {kNone, kNone};
    int m_orphanFirst = kNone;
    int m_orphanLast = kNone;
    int m_time = 0;
};

} // namespace cutout
