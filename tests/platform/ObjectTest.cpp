/*
 * Checks run-time class information on three small classes, each declared with a different macro,
 * and then edits lists, arrays and a map step by step, where every check depends on the state left
 * by the edits before it. The object list and the map store plain pointers to variables on the
 * test's stack, so removing an element must not delete what it points to.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/base/Collections.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Object.h"

class ObBase : public CObject {
    DECLARE_SERIAL(ObBase)
};
// Schema 0 is a real schema number: the class counts as serializable with it.
IMPLEMENT_SERIAL(ObBase, CObject, 0)

class ObDerived : public ObBase {
    // Can be created by name but not serialized, although its base class can be.
    DECLARE_DYNCREATE(ObDerived)
};
IMPLEMENT_DYNCREATE(ObDerived, ObBase)

class ObDynamicOnly : public CObject {
    // Offers only the type test and the name; asking for an instance by name gives null.
    DECLARE_DYNAMIC(ObDynamicOnly)
};
IMPLEMENT_DYNAMIC(ObDynamicOnly, CObject)

TEST(CObject, RuntimeClassesKnowTheirBasesAndNames)
{
    ObDerived d;
    struct Case {
        const CRuntimeClass* cls;
        bool kind;
    } cases[] = {{RUNTIME_CLASS(ObDerived), true},
                 {RUNTIME_CLASS(ObBase), true},
                 {RUNTIME_CLASS(CObject), true},
                 {RUNTIME_CLASS(ObDynamicOnly), false},
                 {RUNTIME_CLASS(CException), false}};
    for (const Case& c : cases)
        EXPECT_EQ(d.IsKindOf(c.cls) != 0, c.kind) << c.cls->m_lpszClassName;

    EXPECT_STREQ(d.GetRuntimeClass()->m_lpszClassName, "ObDerived");
    EXPECT_EQ(RUNTIME_CLASS(ObBase)->m_wSchema, 0u);
    EXPECT_TRUE(RUNTIME_CLASS(ObBase)->IsSerializable());
    EXPECT_FALSE(RUNTIME_CLASS(ObDerived)->IsSerializable()); // creatable, but has no schema
    EXPECT_EQ(DYNAMIC_DOWNCAST(ObBase, static_cast<CObject*>(&d)), &d);
    // The cast goes by the run-time class of the object, so an unrelated class gives null instead
    // of a mistyped pointer.
    EXPECT_EQ(DYNAMIC_DOWNCAST(ObDynamicOnly, static_cast<CObject*>(&d)), nullptr);
}

TEST(CObject, CreationByName)
{
    EXPECT_EQ(CRuntimeClass::FromName("ObBase"), RUNTIME_CLASS(ObBase));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);

    // The name leads to the class and the class makes the object on the heap; the caller owns it
    // and deletes it.
    CObject* made = CRuntimeClass::CreateObject("ObDerived");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(ObDerived));
    delete made;
    // Classes without a creation function cannot be made.
    EXPECT_EQ(CRuntimeClass::CreateObject("ObDynamicOnly"), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(CObList, PositionsStayValidWhileEditing)
{
    ObBase a, b, c, d;
    CObList list(10);
    // Both positions are kept across the insertions below and must still lead to a and c
    // afterwards.
    POSITION pa = list.AddTail(&a);
    POSITION pc = list.AddTail(&c);
    list.InsertAfter(pa, &b);
    list.InsertBefore(list.GetHeadPosition(), &d); // d a b c
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetAt(pc), &c);
    // This ends the life of pa, which must not be used again; pc stays valid.
    list.RemoveAt(pa); // d b c
    std::vector<CObject*> order;
    // GetNext returns the element at p and moves p on, so p is null after the last element and
    // ends the loop.
    for (POSITION p = list.GetHeadPosition(); p;)
        order.push_back(list.GetNext(p));
    EXPECT_EQ(order, (std::vector<CObject*>{&d, &b, &c}));
    order.clear();
    for (POSITION p = list.GetTailPosition(); p;)
        order.push_back(list.GetPrev(p));
    EXPECT_EQ(order, (std::vector<CObject*>{&c, &b, &d}));

    EXPECT_EQ(list.Find(&b), list.FindIndex(1));
    EXPECT_EQ(list.Find(&a), nullptr);
    EXPECT_EQ(list.Find(&d, list.GetHeadPosition()), nullptr); // search starts after the head
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.RemoveHead(), &d);
    EXPECT_EQ(list.RemoveTail(), &c);
    EXPECT_EQ(list.GetHead(), &b);
    EXPECT_EQ(list.GetTail(), &b);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    // Reading from an empty list throws, while a search that finds nothing answers null.
    EXPECT_THROW(list.GetHead(), std::out_of_range);

    CObList other;
    other.AddTail(&a);
    other.AddTail(&b);
    list.AddTail(&c);
    // The other list goes in as a block and keeps its own order, a before b.
    list.AddHead(&other); // a b c
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.GetAt(list.FindIndex(1)), &b);
}

TEST(CArrayAndLists, IndexedEditing)
{
    CDWordArray a;
    for (DWORD v : {10u, 20u, 30u})
        a.Add(v);
    a.InsertAt(1, 15);
    // The array is 10, 15, 20, 30 here, so slots 4 and 5 become zeros and the size becomes 7.
    a.InsertAt(6, 99); // past the end: grows with zeros
    EXPECT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a[1], 15u);
    EXPECT_EQ(a[4], 0u);
    EXPECT_EQ(a.GetUpperBound(), 6);
    a.RemoveAt(4, 2);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[4], 99u);
    // Two elements from index 4 would need a size of 6, but only 5 are left.
    EXPECT_THROW(a.RemoveAt(4, 2), std::out_of_range);
    EXPECT_THROW(a.GetAt(5), std::out_of_range);
    a.SetAtGrow(7, 5);
    EXPECT_EQ(a.GetSize(), 8);

    CStringArray s;
    s.Add("b");
    s.Add("a");
    CStringArray t;
    t.Copy(s);
    t.Append(s);
    EXPECT_EQ(t.GetSize(), 4);
    EXPECT_EQ(t[3], "a");

    CStringList names;
    names.AddTail("x");
    names.AddHead(CString("w"));
    EXPECT_EQ(names.GetHead(), "w");
    EXPECT_NE(names.Find(CString("x")), nullptr);
}

TEST(CMap, LookupUpdateRemoveAndWalk)
{
    CMapStringToPtr map;
    int one = 1, two = 2, three = 3;
    map.SetAt("one", &one);
    map["two"] = &two;
    map.SetAt("three", &three);
    map.SetAt("one", &three); // replaces
    EXPECT_EQ(map.GetCount(), 3);
    void* v = nullptr;
    ASSERT_TRUE(map.Lookup("one", v));
    EXPECT_EQ(v, &three);
    EXPECT_FALSE(map.Lookup("four", v));
    EXPECT_TRUE(map.RemoveKey("two"));
    EXPECT_FALSE(map.RemoveKey("two"));

    // The walk promises no order, so the keys are collected in a sorted set before they are
    // compared.
    std::set<std::string> seen;
    for (POSITION p = map.GetStartPosition(); p;) {
        CString key;
        map.GetNextAssoc(p, key, v);
        seen.insert(key.str());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"one", "three"}));
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}
