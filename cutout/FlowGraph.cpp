/*
 * Computes a maximum flow and the minimum cut it leaves, by growing one search tree from the
 * source and one from the sink. Callers add nodes, their terminal capacities and the edges between
 * them, run MaxFlow and then ask IsSinkSide. MaxFlow repeats three steps: growth from active nodes
 * until the trees touch, Augment along the joined path, and adoption of the nodes this cut off. A
 * node's parent is the index of the arc leading towards its terminal.
 */
#include "cutout/FlowGraph.h"

#include "cutout/CutoutError.h"

#include <new>

namespace cutout {

FlowGraph::FlowGraph(ErrorFunction error) : m_error(error) {}

// The handler is told first, but the exception follows even when it returns, so callers never
// continue after a failed allocation.
void FlowGraph::OutOfMemory() const
{
    static const char* const kText = "Not enough memory!";
    if (m_error)
        m_error(kText);
    throw CCutoutError(kText);
}

void FlowGraph::Clear()
{
    m_nodes.resize(0);
    m_arcs.resize(0);
    m_orphanPool.clear();
    m_orphanFree = kNone;
    m_flow = 0;
    m_compact = false;
}

void FlowGraph::Reserve(int nodes, int edges)
{
    try {
        if (nodes > 0)
            m_nodes.reserve(static_cast<size_t>(nodes));
        if (edges > 0)
            m_arcs.reserve(2 * static_cast<size_t>(edges));
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
}

FlowGraph::NodeId FlowGraph::AddNode()
{
    try {
        m_nodes.push_back(Node{kNone, kNone, kNone, 0, 0, 0, 0});
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
    return static_cast<NodeId>(m_nodes.size() - 1);
}

// Stores two neighbouring arcs that name each other as sister: in an empty graph, arc 0 with c and
// arc 1 with rc. The node lists are linked only once both exist, so a failure leaves them
// unchanged.
void FlowGraph::AddEdge(NodeId i, NodeId j, Capacity c, Capacity rc)
{
    const int a = static_cast<int>(m_arcs.size());
    try {
        m_arcs.push_back(Arc{j, m_nodes[i].firstArc, a + 1, c});
        m_arcs.push_back(Arc{i, m_nodes[j].firstArc, a, rc});
    } catch (const std::bad_alloc&) {
        m_arcs.resize(a);
        OutOfMemory();
    }
    // New arcs go in front, so a node's arcs are visited in reverse order of creation.
    m_nodes[i].firstArc = a;
    m_nodes[j].firstArc = a + 1;
    m_compact = false;
}

// The smaller capacity flows straight through i, so it is counted at once and only the difference
// is kept: s 9 and t 4 add 4 to the flow and leave trCap 5. A negative trCap is capacity towards
// the sink. Calling this twice for a node counts both minimums.
void FlowGraph::SetTerminalCaps(NodeId i, Capacity s, Capacity t)
{
    m_flow += s < t ? s : t;
    m_nodes[i].trCap = static_cast<Capacity>(s - t);
}

// Meaningful after MaxFlow. Nodes in neither tree count as sink side; their parent is tested first
// because MaxFlow does not reset their isSink.
bool FlowGraph::IsSinkSide(NodeId i) const
{
    const Node& n = m_nodes[i];
    return n.parent == kNone || n.isSink;
}

// Appends to the second queue while NextActive drains the first. The last node points to itself,
// so any nextActive but kNone means already queued, and a repeated call does nothing.
void FlowGraph::SetActive(int i)
{
    Node& n = m_nodes[i];
    if (n.nextActive != kNone)
        return;
    if (m_activeLast[1] != kNone)
        m_nodes[m_activeLast[1]].nextActive = i;
    else
        m_activeFirst[1] = i;
    m_activeLast[1] = i;
    n.nextActive = i;
}

int FlowGraph::NextActive()
{
    for (;;) {
        int i = m_activeFirst[0];
        if (i == kNone) {
            i = m_activeFirst[0] = m_activeFirst[1];
            m_activeLast[0] = m_activeLast[1];
            m_activeFirst[1] = m_activeLast[1] = kNone;
            if (i == kNone)
                return kNone;
        }
        Node& n = m_nodes[i];
        if (n.nextActive == i)
            m_activeFirst[0] = m_activeLast[0] = kNone;
        else
            m_activeFirst[0] = n.nextActive;
        n.nextActive = kNone;
        // A node may have lost its tree while it waited; such free nodes are dropped here.
        if (n.parent != kNone)
            return i;
    }
}

int FlowGraph::TakeOrphanEntry()
{
    if (m_orphanFree != kNone) {
        const int e = m_orphanFree;
        m_orphanFree = m_orphanPool[e].next;
        return e;
    }
    try {
        m_orphanPool.push_back(Orphan{kNone, kNone});
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
    return static_cast<int>(m_orphanPool.size() - 1);
}

// Augment walks from the middle towards each terminal, so putting i in front lists the orphan
// nearest the terminal before those hanging below it.
void FlowGraph::OrphanFront(int i)
{
    m_nodes[i].parent = kOrphan;
    const int e = TakeOrphanEntry();
    m_orphanPool[e] = Orphan{i, m_orphanFirst};
    m_orphanFirst = e;
    if (m_orphanLast == kNone)
        m_orphanLast = e;
}

void FlowGraph::OrphanRear(int i)
{
    m_nodes[i].parent = kOrphan;
    const int e = TakeOrphanEntry();
    m_orphanPool[e] = Orphan{i, kNone};
    if (m_orphanLast != kNone)
        m_orphanPool[m_orphanLast].next = e;
    else
        m_orphanFirst = e;
    m_orphanLast = e;
}

// The middle arc leads from the source tree to the sink tree. Parent arcs point to the terminal,
// so flow runs through their sisters on the source side and through the arcs themselves on the
// sink side. With 9 left in the middle, 5 on a source arc, trCap 7 at the source root, 6 on a sink
// arc and trCap -4 at the sink root, b is 4: the sink root drops to 0 and becomes an orphan.
void FlowGraph::Augment(int middle)
{
    // Bottleneck over the source path, the middle arc and the sink path.
    Capacity b = m_arcs[middle].rCap;
    int i = m_arcs[Sister(middle)].head;
    for (;;) {
        const int a = m_nodes[i].parent;
        if (a == kTerminal)
            break;
        if (b > m_arcs[Sister(a)].rCap)
            b = m_arcs[Sister(a)].rCap;
        i = m_arcs[a].head;
    }
    if (b > m_nodes[i].trCap)
        b = m_nodes[i].trCap;
    i = m_arcs[middle].head;
    for (;;) {
        const int a = m_nodes[i].parent;
        if (a == kTerminal)
            break;
        if (b > m_arcs[a].rCap)
            b = m_arcs[a].rCap;
        i = m_arcs[a].head;
    }
    if (b > -m_nodes[i].trCap)
        b = static_cast<Capacity>(-m_nodes[i].trCap);

    m_arcs[Sister(middle)].rCap = static_cast<Capacity>(m_arcs[Sister(middle)].rCap + b);
    m_arcs[middle].rCap = static_cast<Capacity>(m_arcs[middle].rCap - b);
    i = m_arcs[Sister(middle)].head;
    for (;;) {
        const int a = m_nodes[i].parent;
        if (a == kTerminal)
            break;
        m_arcs[a].rCap = static_cast<Capacity>(m_arcs[a].rCap + b);
        m_arcs[Sister(a)].rCap = static_cast<Capacity>(m_arcs[Sister(a)].rCap - b);
        // A used-up arc no longer ties i to its parent. Its index was copied to a first, because
        // OrphanFront overwrites the parent.
        if (m_arcs[Sister(a)].rCap == 0)
            OrphanFront(i);
        i = m_arcs[a].head;
    }
    m_nodes[i].trCap = static_cast<Capacity>(m_nodes[i].trCap - b);
    if (m_nodes[i].trCap == 0)
        OrphanFront(i);
    i = m_arcs[middle].head;
    for (;;) {
        const int a = m_nodes[i].parent;
        if (a == kTerminal)
            break;
        m_arcs[Sister(a)].rCap = static_cast<Capacity>(m_arcs[Sister(a)].rCap + b);
        m_arcs[a].rCap = static_cast<Capacity>(m_arcs[a].rCap - b);
        if (m_arcs[a].rCap == 0)
            OrphanFront(i);
        i = m_arcs[a].head;
    }
    m_nodes[i].trCap = static_cast<Capacity>(m_nodes[i].trCap + b);
    if (m_nodes[i].trCap == 0)
        OrphanFront(i);
    m_flow += b;
}

// Picks, among source-tree neighbours with capacity left towards i, the one nearest the source as
// the new parent. A neighbour whose parent chain meets an orphan, i itself included, is refused;
// this keeps cycles out of the tree. If no neighbour qualifies, i becomes free and its children
// become orphans.
void FlowGraph::ProcessSourceOrphan(int i)
{
    int best = kNone;
    int dmin = kInfinite;
    for (int a0 = m_nodes[i].firstArc; a0 != kNone; a0 = m_arcs[a0].next) {
        if (m_arcs[Sister(a0)].rCap == 0)
            continue;
        int j = m_arcs[a0].head;
        if (m_nodes[j].isSink || m_nodes[j].parent == kNone)
            continue;
        // Distance of j to the source, through time-stamped nodes where possible.
        int d = 0;
        for (;;) {
            Node& n = m_nodes[j];
            if (n.timeStamp == m_time) {
                d += n.distance;
                break;
            }
            const int a = n.parent;
            ++d;
            if (a == kTerminal) {
                n.timeStamp = m_time;
                n.distance = 1;
                break;
            }
            if (a == kOrphan) {
                d = kInfinite;
                break;
            }
            j = m_arcs[a].head;
        }
        if (d >= kInfinite)
            continue;
        if (d < dmin) {
            best = a0;
            dmin = d;
        }
        // Stamps the walked chain so that later walks of this round stop early. For a neighbour
        // one arc below a root, d is 2, the root has 1 and i would get 3.
        for (j = m_arcs[a0].head; m_nodes[j].timeStamp != m_time; j = m_arcs[m_nodes[j].parent].head) {
            m_nodes[j].timeStamp = m_time;
            m_nodes[j].distance = d--;
        }
    }
    Node& orphan = m_nodes[i];
    orphan.parent = best;
    if (best != kNone) {
        orphan.timeStamp = m_time;
        orphan.distance = dmin + 1;
        return;
    }
    orphan.timeStamp = 0;
    for (int a0 = orphan.firstArc; a0 != kNone; a0 = m_arcs[a0].next) {
        const int j = m_arcs[a0].head;
        const int a = m_nodes[j].parent;
        if (m_nodes[j].isSink || a == kNone)
            continue;
        // This neighbour could take i back into the tree, so it must be scanned again.
        if (m_arcs[Sister(a0)].rCap != 0)
            SetActive(j);
        if (a != kTerminal && a != kOrphan && m_arcs[a].head == i)
            OrphanRear(j);
    }
}

// Mirrors ProcessSourceOrphan for the sink tree. Flow runs from child to parent here, so the arc
// out of i needs capacity, not its sister.
void FlowGraph::ProcessSinkOrphan(int i)
{
    int best = kNone;
    int dmin = kInfinite;
    for (int a0 = m_nodes[i].firstArc; a0 != kNone; a0 = m_arcs[a0].next) {
        if (m_arcs[a0].rCap == 0)
            continue;
        int j = m_arcs[a0].head;
        if (!m_nodes[j].isSink || m_nodes[j].parent == kNone)
            continue;
        int d = 0;
        for (;;) {
            Node& n = m_nodes[j];
            if (n.timeStamp == m_time) {
                d += n.distance;
                break;
            }
            const int a = n.parent;
            ++d;
            if (a == kTerminal) {
                n.timeStamp = m_time;
                n.distance = 1;
                break;
            }
            if (a == kOrphan) {
                d = kInfinite;
                break;
            }
            j = m_arcs[a].head;
        }
        if (d >= kInfinite)
            continue;
        if (d < dmin) {
            best = a0;
            dmin = d;
        }
        for (j = m_arcs[a0].head; m_nodes[j].timeStamp != m_time; j = m_arcs[m_nodes[j].parent].head) {
            m_nodes[j].timeStamp = m_time;
            m_nodes[j].distance = d--;
        }
    }
    Node& orphan = m_nodes[i];
    orphan.parent = best;
    if (best != kNone) {
        orphan.timeStamp = m_time;
        orphan.distance = dmin + 1;
        return;
    }
    orphan.timeStamp = 0;
    for (int a0 = orphan.firstArc; a0 != kNone; a0 = m_arcs[a0].next) {
        const int j = m_arcs[a0].head;
        const int a = m_nodes[j].parent;
        if (!m_nodes[j].isSink || a == kNone)
            continue;
        if (m_arcs[a0].rCap != 0)
            SetActive(j);
        if (a != kTerminal && a != kOrphan && m_arcs[a].head == i)
            OrphanRear(j);
    }
}

// Sorts the arcs into one block per tail node, the tail being the head of the sister. Memory is
// obtained before the graph changes. Edges 0-1 and 0-2, added in that order to three nodes, give
// arcs with tails 0, 1, 0, 2 and block limits 0, 2, 3, 4; the arcs move to places 1, 2, 0, 3, so
// node 0 still visits its newer arc first.
void FlowGraph::Compact()
{
    const int count = NodeCount();
    const int arcs = static_cast<int>(m_arcs.size());
    try {
        m_blockEnd.resize_for_overwrite(static_cast<size_t>(count) + 1);
        m_arcPlace.resize_for_overwrite(static_cast<size_t>(arcs));
        m_spareArcs.resize_for_overwrite(static_cast<size_t>(arcs));
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
    // Block of node i: [m_blockEnd[i], m_blockEnd[i + 1]) once the counts are summed up.
    for (int i = 0; i <= count; ++i)
        m_blockEnd[i] = 0;
    for (int a = 0; a < arcs; ++a)
        ++m_blockEnd[m_arcs[m_arcs[a].sister].head + 1];
    for (int i = 0; i < count; ++i)
        m_blockEnd[i + 1] += m_blockEnd[i];
    // Each arc, in order of creation, takes the last free place of its tail's block, which gives
    // every node its arcs in the reverse order of their creation: the order of its list.
    for (int i = 0; i < count; ++i)
        m_nodes[i].firstArc = m_blockEnd[i + 1];
    for (int a = 0; a < arcs; ++a)
        m_arcPlace[a] = --m_nodes[m_arcs[m_arcs[a].sister].head].firstArc;
    for (int a = 0; a < arcs; ++a) {
        const int place = m_arcPlace[a];
        // The move renumbers the arcs, so the sister index is translated through m_arcPlace.
        m_spareArcs[place] = Arc{m_arcs[a].head, place + 1, m_arcPlace[m_arcs[a].sister], m_arcs[a].rCap};
    }
    for (int i = 0; i < count; ++i) {
        const int end = m_blockEnd[i + 1];
        if (m_nodes[i].firstArc == end)
            m_nodes[i].firstArc = kNone;
        else
            m_spareArcs[end - 1].next = kNone;
    }
    m_arcs.swap(m_spareArcs);
    m_compact = true;
}

int FlowGraph::MaxFlow()
{
    // Compacting renumbers arcs, so it must come before any parent arc is recorded.
    if (!m_compact)
        Compact();
    m_activeFirst[0] = m_activeFirst[1] = m_activeLast[0] = m_activeLast[1] = kNone;
    m_orphanFirst = m_orphanLast = kNone;
    m_time = 0;
    const int count = NodeCount();
    for (int i = 0; i < count; ++i) {
        Node& n = m_nodes[i];
        n.nextActive = kNone;
        n.timeStamp = 0;
        if (n.trCap > 0) {
            n.isSink = 0;
            n.parent = kTerminal;
            SetActive(i);
            n.distance = 1;
        } else if (n.trCap < 0) {
            n.isSink = 1;
            n.parent = kTerminal;
            SetActive(i);
            n.distance = 1;
        } else {
            n.parent = kNone;
        }
    }

    int cur = kNone;
    for (;;) {
        if (cur != kNone) {
            // After an augmentation cur goes on growing if it still has a parent, as it may touch
            // the other tree again.
            m_nodes[cur].nextActive = kNone;
            if (m_nodes[cur].parent == kNone)
                cur = kNone;
        }
        if (cur == kNone) {
            cur = NextActive();
            if (cur == kNone)
                break;
        }

        // Growth from cur.
        int path = kNone;
        const Node& c = m_nodes[cur];
        if (!c.isSink) {
            for (int a = c.firstArc; a != kNone; a = m_arcs[a].next) {
                if (m_arcs[a].rCap == 0)
                    continue;
                const int j = m_arcs[a].head;
                Node& n = m_nodes[j];
                if (n.parent == kNone) {
                    n.isSink = 0;
                    n.parent = Sister(a);
                    n.timeStamp = c.timeStamp;
                    n.distance = c.distance + 1;
                    SetActive(j);
                } else if (n.isSink) {
                    // The trees touch. Augment expects the arc in source-to-sink direction: a
                    // here, its sister in the sink branch.
                    path = a;
                    break;
                } else if (n.timeStamp <= c.timeStamp && n.distance > c.distance) {
                    // Rehangs a node of the same tree for a shorter path: with cur at distance 2,
                    // a node at 5 moves to 3.
                    n.parent = Sister(a);
                    n.timeStamp = c.timeStamp;
                    n.distance = c.distance + 1;
                }
            }
        } else {
            for (int a = c.firstArc; a != kNone; a = m_arcs[a].next) {
                if (m_arcs[Sister(a)].rCap == 0)
                    continue;
                const int j = m_arcs[a].head;
                Node& n = m_nodes[j];
                if (n.parent == kNone) {
                    n.isSink = 1;
                    n.parent = Sister(a);
                    n.timeStamp = c.timeStamp;
                    n.distance = c.distance + 1;
                    SetActive(j);
                } else if (!n.isSink) {
                    path = Sister(a);
                    break;
                } else if (n.timeStamp <= c.timeStamp && n.distance > c.distance) {
                    n.parent = Sister(a);
                    n.timeStamp = c.timeStamp;
                    n.distance = c.distance + 1;
                }
            }
        }
        // A new round outdates the earlier stamps, because the coming augmentation can break the
        // chains they vouch for.
        ++m_time;

        if (path == kNone) {
            // No arc of cur reached the other tree; it rests until SetActive queues it again.
            cur = kNone;
            continue;
        }
        m_nodes[cur].nextActive = cur; // keeps cur out of the active lists while orphans are adopted
        Augment(path);

        // Adoption: orphans found while processing one go before the rest of the list.
        while (m_orphanFirst != kNone) {
            const int first = m_orphanFirst;
            const int rest = m_orphanPool[first].next;
            m_orphanPool[first].next = kNone;
            m_orphanLast = first;
            while (m_orphanFirst != kNone) {
                const int e = m_orphanFirst;
                m_orphanFirst = m_orphanPool[e].next;
                if (m_orphanFirst == kNone)
                    m_orphanLast = kNone;
                const int i = m_orphanPool[e].node;
                // The entry is released once its node is read, so orphans found next can reuse it.
                m_orphanPool[e].next = m_orphanFree;
                m_orphanFree = e;
                if (m_nodes[i].isSink)
                    ProcessSinkOrphan(i);
                else
                    ProcessSourceOrphan(i);
            }
            m_orphanFirst = rest;
        }
    }
    // Free entries are chained by index through the pool, so both are reset together.
    m_orphanPool.clear();
    m_orphanFree = kNone;
    return m_flow;
}

} // namespace cutout
