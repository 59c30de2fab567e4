/*
 * Checks the flow value of cutout::FlowGraph and the side it gives each node, first against a slow
 * solver on random graphs, then on one and two node graphs with known answers. Reference holds the
 * same capacities in a dense matrix. Its MaxFlow turns them into residual capacities, and
 * SourceSide walks what is left, so the two must run in that order. A node is on the source side
 * only if the source still reaches it, so ties fall to the sink.
 */
#include <gtest/gtest.h>

#include "cutout/FlowGraph.h"

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace flowtest {

// Augmenting shortest paths on a dense residual matrix; the source side is what the source reaches.
struct Reference {
    int n; // nodes 0..n-1, source n, sink n + 1
    std::vector<std::vector<int>> cap;
    explicit Reference(int nodes) : n(nodes), cap(nodes + 2, std::vector<int>(nodes + 2, 0)) {}

    // Breadth-first search finds a shortest path with spare capacity, and the loop ends when the
    // sink is out of reach. cap is overwritten on the way, so a second call would return 0.
    int MaxFlow()
    {
        const int s = n, t = n + 1, size = n + 2;
        int flow = 0;
        for (;;) {
            std::vector<int> from(size, -1);
            from[s] = s;
            std::deque<int> queue{s};
            while (!queue.empty() && from[t] < 0) {
                const int u = queue.front();
                queue.pop_front();
                for (int v = 0; v < size; ++v)
                    if (from[v] < 0 && cap[u][v] > 0) {
                        from[v] = u;
                        queue.push_back(v);
                    }
            }
            if (from[t] < 0)
                return flow;
            // Starts above the capacities these tests use; the walk back from the sink lowers it
            // to the narrowest link.
            int b = 1 << 30;
            for (int v = t; v != s; v = from[v])
                b = std::min(b, cap[from[v]][v]);
            for (int v = t; v != s; v = from[v]) {
                cap[from[v]][v] -= b;
                // The reverse link grows by the same amount, so a later path can take this flow
                // back.
                cap[v][from[v]] += b;
            }
            flow += b;
        }
    }
    std::vector<bool> SourceSide() const
    {
        std::vector<bool> seen(n + 2, false);
        std::vector<int> stack{n};
        seen[n] = true;
        while (!stack.empty()) {
            const int u = stack.back();
            stack.pop_back();
            for (int v = 0; v < n + 2; ++v)
                if (!seen[v] && cap[u][v] > 0) {
                    seen[v] = true;
                    stack.push_back(v);
                }
        }
        return std::vector<bool>(seen.begin(), seen.begin() + n);
    }
};

} // namespace flowtest

TEST(FlowGraph, SidesAndFlowMatchAReferenceSolverOnRandomGraphs)
{
    std::mt19937 rng(2024);
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + static_cast<int>(rng() % 40);
        const int edges = static_cast<int>(rng() % (3 * n + 1));
        const int maxCap = round % 3 == 0 ? 3 : 100; // small capacities make many ties
        cutout::FlowGraph g;
        flowtest::Reference ref(n);
        for (int i = 0; i < n; ++i)
            g.AddNode();
        for (int e = 0; e < edges; ++e) {
            const int i = static_cast<int>(rng() % n), j = static_cast<int>(rng() % n);
            if (i == j)
                continue;
            const int c = static_cast<int>(rng() % (maxCap + 1)), rc = static_cast<int>(rng() % (maxCap + 1));
            g.AddEdge(i, j, static_cast<std::int16_t>(c), static_cast<std::int16_t>(rc));
            // Added, not assigned: the same pair can be drawn twice, and parallel edges sum up.
            ref.cap[i][j] += c;
            ref.cap[j][i] += rc;
        }
        int terminalShare = 0;
        for (int i = 0; i < n; ++i) {
            const int s = static_cast<int>(rng() % (10 * maxCap)),
                      t = static_cast<int>(rng() % (10 * maxCap));
            if (rng() % 4 == 0)
                continue; // no terminal links
            g.SetTerminalCaps(i, static_cast<std::int16_t>(s), static_cast<std::int16_t>(t));
            // The smaller capacity flows straight through the node to the sink. The reference gets
            // only the rest: 300 and 200 would count 200 here and leave a source link of 100.
            terminalShare += std::min(s, t);
            ref.cap[n][i] += s - std::min(s, t);
            ref.cap[i][n + 1] += t - std::min(s, t);
        }
        const int flow = g.MaxFlow();
        EXPECT_EQ(flow, ref.MaxFlow() + terminalShare) << "round " << round;
        const auto side = ref.SourceSide();
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(!g.IsSinkSide(i), static_cast<bool>(side[i])) << "round " << round << " node " << i;
    }
}

// The flow is the smaller capacity, and the side follows the larger one. Equal capacities, 0 and 0
// included, leave nothing from the source, so the node is on the sink side.
TEST(FlowGraph, TerminalLinksAloneDecideTheSides)
{
    struct Case {
        int s, t, flow;
        bool sinkSide;
    } cases[] = {
        {1000, 0, 0, false},   {0, 1000, 0, true}, {300, 200, 200, false},
        {200, 300, 200, true}, {50, 50, 50, true}, {0, 0, 0, true},
    };
    for (const Case& c : cases) {
        cutout::FlowGraph g;
        const int i = g.AddNode();
        g.SetTerminalCaps(i, static_cast<std::int16_t>(c.s), static_cast<std::int16_t>(c.t));
        EXPECT_EQ(g.MaxFlow(), c.flow) << c.s << "/" << c.t;
        EXPECT_EQ(g.IsSinkSide(i), c.sinkSide) << c.s << "/" << c.t;
    }
}

TEST(FlowGraph, ANodeWithEqualTerminalsJoinsTheSourceOnlyThroughAResidualEdge)
{
    // Node 1 has equal terminal capacities; node 0 hangs on the source.
    for (int c : {0, 5}) {
        cutout::FlowGraph g;
        const int a = g.AddNode(), b = g.AddNode();
        g.AddEdge(a, b, static_cast<std::int16_t>(c), static_cast<std::int16_t>(c));
        g.SetTerminalCaps(a, 10, 0);
        // These 7 units saturate both links of b and are the whole flow. With capacity 5 the
        // source still reaches b through a; with 0 it does not.
        g.SetTerminalCaps(b, 7, 7);
        EXPECT_EQ(g.MaxFlow(), 7);
        EXPECT_FALSE(g.IsSinkSide(a));
        EXPECT_EQ(g.IsSinkSide(b), c == 0) << "edge " << c;
    }
}
