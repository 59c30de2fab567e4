// Lists, arrays and maps. Lists and maps are walked with POSITION values: a POSITION stays valid
// while its element is in the collection, also when other elements are added or removed.
#pragma once

#include <functional>
#include <iterator>
#include <list>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/String.h"

struct MV_POSITION_ {
    int unused;
};
using POSITION = MV_POSITION_*;
// No node has this address; CList's FromPos rejects it together with null, so passing it to
// GetNext or GetAt throws instead of reading memory.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<LONG_PTR>(-1)))

// A doubly linked list; ARG_TYPE is how elements are passed in.
template <class TYPE, class ARG_TYPE = const TYPE&> class CList : public CObject {
    struct Node {
        Node* prev;
        Node* next;
        TYPE data;
    };

public:
    // blockSize is accepted but has no effect: each node is allocated on its own.
    explicit CList(int blockSize = 10) {}
    // Frees the nodes only; when TYPE is a pointer, the objects pointed to stay alive and have to
    // be deleted by their owner.
    ~CList() override { RemoveAll(); }
    // A member-wise copy would share the nodes, and both destructors would then delete them.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return Checked(m_head)->data; }
    const TYPE& GetHead() const { return Checked(m_head)->data; }
    TYPE& GetTail() { return Checked(m_tail)->data; }
    const TYPE& GetTail() const { return Checked(m_tail)->data; }

    TYPE RemoveHead()
    {
        Node* n = Checked(m_head);
        TYPE v = std::move(n->data);
        Unlink(n);
        return v;
    }
    TYPE RemoveTail()
    {
        Node* n = Checked(m_tail);
        TYPE v = std::move(n->data);
        Unlink(n);
        return v;
    }

    POSITION AddHead(ARG_TYPE v) { return InsertNode(nullptr, m_head, v); }
    POSITION AddTail(ARG_TYPE v) { return InsertNode(m_tail, nullptr, v); }
    // Walks other from its tail, since each AddHead goes in front of the last one: putting A, B
    // ahead of C adds B first, then A, and gives A, B, C.
    void AddHead(const CList* other)
    {
        for (POSITION p = other->GetTailPosition(); p;)
            AddHead(other->GetPrev(p));
    }
    void AddTail(const CList* other)
    {
        for (POSITION p = other->GetHeadPosition(); p;)
            AddTail(other->GetNext(p));
    }
    void RemoveAll()
    {
        while (m_head)
            Unlink(m_head);
    }

    POSITION GetHeadPosition() const { return ToPos(m_head); }
    POSITION GetTailPosition() const { return ToPos(m_tail); }
    // Returns the element at pos and moves pos on (null after the last).
    TYPE& GetNext(POSITION& pos)
    {
        Node* n = FromPos(pos);
        // pos moves on before the caller sees the element, so the element just returned may be
        // removed without breaking the walk.
        pos = ToPos(n->next);
        return n->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        Node* n = FromPos(pos);
        pos = ToPos(n->next);
        return n->data;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        Node* n = FromPos(pos);
        pos = ToPos(n->prev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& pos) const
    {
        Node* n = FromPos(pos);
        pos = ToPos(n->prev);
        return n->data;
    }
    TYPE& GetAt(POSITION pos) { return FromPos(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return FromPos(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE v) { FromPos(pos)->data = v; }
    void RemoveAt(POSITION pos) { Unlink(FromPos(pos)); }
    POSITION InsertBefore(POSITION pos, ARG_TYPE v)
    {
        if (!pos)
            return AddHead(v);
        Node* n = FromPos(pos);
        return InsertNode(n->prev, n, v);
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE v)
    {
        if (!pos)
            return AddTail(v);
        Node* n = FromPos(pos);
        return InsertNode(n, n->next, v);
    }
    // The first element equal to v after startAfter (from the head when null), or null.
    POSITION Find(ARG_TYPE v, POSITION startAfter = nullptr) const
    {
        // The search leaves out startAfter itself, so passing the last result back in steps
        // through duplicates one by one.
        Node* n = startAfter ? FromPos(startAfter)->next : m_head;
        for (; n; n = n->next)
            if (n->data == v)
                return ToPos(n);
        return nullptr;
    }
    // The position of the zero-based index, or null when there is no such element.
    POSITION FindIndex(INT_PTR index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* n = m_head;
        while (index-- > 0)
            n = n->next;
        return ToPos(n);
    }

private:
    static POSITION ToPos(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* FromPos(POSITION p)
    {
        if (!p || p == BEFORE_START_POSITION)
            throw std::out_of_range("list position");
        return reinterpret_cast<Node*>(p);
    }
    static Node* Checked(Node* n)
    {
        if (!n)
            throw std::out_of_range("empty list");
        return n;
    }
    // Links a new node between prev and next, which must be neighbours. A null prev makes it the
    // new head and a null next the new tail, so in an empty list, with both null, it becomes both.
    POSITION InsertNode(Node* prev, Node* next, ARG_TYPE v)
    {
        // The node is built before any link changes, so a failing allocation or copy leaves the
        // list as it was.
        Node* n = new Node{prev, next, TYPE(v)};
        (prev ? prev->next : m_head) = n;
        (next ? next->prev : m_tail) = n;
        ++m_count;
        return ToPos(n);
    }
    // Joins the neighbours of n, or moves m_head or m_tail when it stands at an end, then frees
    // it. n must belong to this list, and its POSITION is dead afterwards.
    void Unlink(Node* n)
    {
        (n->prev ? n->prev->next : m_head) = n->next;
        (n->next ? n->next->prev : m_tail) = n->prev;
        --m_count;
        delete n;
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

// An array that grows on demand; indexes are checked (an index outside the array throws).
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject {
public:
    CArray() = default;
    CArray(const CArray& o) : CObject(), m_v(o.m_v) {}
    CArray& operator=(const CArray& o)
    {
        m_v = o.m_v;
        return *this;
    }

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_v.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_v.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Keeps the elements below newSize and value-initialises added ones, so new numbers and
    // pointers start at zero. A negative newSize counts as zero, and growBy has no effect.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1)
    {
        m_v.resize(static_cast<size_t>(newSize < 0 ? 0 : newSize));
    }
    void FreeExtra() { m_v.shrink_to_fit(); }
    void RemoveAll() { m_v.clear(); }

    // A negative index turns into a huge unsigned value in the cast, so at() rejects it as it does
    // an index past the end.
    TYPE& GetAt(INT_PTR i) { return m_v.at(static_cast<size_t>(i)); }
    const TYPE& GetAt(INT_PTR i) const { return m_v.at(static_cast<size_t>(i)); }
    void SetAt(INT_PTR i, ARG_TYPE v) { m_v.at(static_cast<size_t>(i)) = v; }
    TYPE& ElementAt(INT_PTR i) { return GetAt(i); }
    const TYPE& ElementAt(INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE* GetData() { return m_v.data(); }
    const TYPE* GetData() const { return m_v.data(); }

    // Writes at i and grows the array when needed: index 5 in an array of 2 makes the size 6, with
    // elements 2 to 4 value-initialised.
    void SetAtGrow(INT_PTR i, ARG_TYPE v)
    {
        if (i < 0)
            throw std::out_of_range("array index");
        if (i >= GetSize())
            m_v.resize(static_cast<size_t>(i) + 1);
        m_v[static_cast<size_t>(i)] = v;
    }
    INT_PTR Add(ARG_TYPE v)
    {
        m_v.push_back(v);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& src)
    {
        INT_PTR first = GetSize();
        m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end());
        return first;
    }
    void Copy(const CArray& src) { m_v = src.m_v; }
    // Inserts count copies of v at index; an index past the end grows the array first.
    void InsertAt(INT_PTR index, ARG_TYPE v, INT_PTR count = 1)
    {
        if (index < 0 || count < 0)
            throw std::out_of_range("array index");
        // Index 5 in an array of 2 first resizes to 5; one inserted element then lands at index 5
        // and the size becomes 6.
        if (index > GetSize())
            m_v.resize(static_cast<size_t>(index));
        m_v.insert(m_v.begin() + index, static_cast<size_t>(count), v);
    }
    // The whole range is checked before anything is erased; a count of zero is allowed even at the
    // end of the array.
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        if (index < 0 || count < 0 || index + count > GetSize())
            throw std::out_of_range("array index");
        m_v.erase(m_v.begin() + index, m_v.begin() + index + count);
    }

private:
    std::vector<TYPE> m_v;
};

class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(int blockSize = 10) : CList(blockSize) {}
    // Stores the count and every object. Loading appends the objects read; each must be of
    // elementClass or derived from it. When loading fails, the objects this call created are
    // deleted and removed again before the exception goes on.
    void Serialize(CArchive& ar) override;
    void Serialize(CArchive& ar, const CRuntimeClass* elementClass);
};

class CPtrList : public CList<void*, void*> {
public:
    explicit CPtrList(int blockSize = 10) : CList(blockSize) {}
};

class CStringList : public CList<CString, const CString&> {
public:
    explicit CStringList(int blockSize = 10) : CList(blockSize) {}
    // These overloads hide the base class's AddHead and AddTail, which the using lines below bring
    // back for CString values and whole lists.
    POSITION AddHead(LPCTSTR s) { return CList::AddHead(CString(s)); }
    POSITION AddTail(LPCTSTR s) { return CList::AddTail(CString(s)); }
    using CList::AddHead;
    using CList::AddTail;
};

using CPtrArray = CArray<void*, void*>;
using CObArray = CArray<CObject*, CObject*>;
using CDWordArray = CArray<DWORD, DWORD>;
using CWordArray = CArray<WORD, WORD>;
using CByteArray = CArray<BYTE, BYTE>;
using CUIntArray = CArray<UINT, UINT>;
using CStringArray = CArray<CString, const CString&>;

// A hash map walked with POSITION values; KEY needs std::hash and ==.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject {
    using Pair = std::pair<KEY, VALUE>;
    using Items = std::list<Pair>;

public:
    explicit CMap(int blockSize = 10) {}
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_items.empty(); }

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        value = it->second->second;
        return TRUE;
    }
    // Creates the entry when the key is missing, so even reading an unknown key adds one with a
    // value-initialised VALUE; use Lookup to ask without adding.
    VALUE& operator[](ARG_KEY key)
    {
        KEY k(key);
        auto it = m_index.find(k);
        if (it != m_index.end())
            return it->second->second;
        // The pair goes into the list first because the index needs an iterator to it; new entries
        // go to the back, so a walk follows the order of insertion.
        m_items.emplace_back(k, VALUE());
        m_index.emplace(k, std::prev(m_items.end()));
        return m_items.back().second;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key)
    {
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        // The item is erased through the index entry, so the entry must go last.
        m_items.erase(it->second);
        m_index.erase(it);
        return TRUE;
    }
    void RemoveAll()
    {
        m_index.clear();
        m_items.clear();
    }

    POSITION GetStartPosition() const { return m_items.empty() ? nullptr : ToPos(&m_items.front()); }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        if (!pos)
            throw std::out_of_range("map position");
        const Pair* p = reinterpret_cast<const Pair*>(pos);
        key = p->first;
        value = p->second;
        // A POSITION holds the address of the pair only, so the index supplies the list iterator
        // needed to step on. pos has moved past the returned entry by the time of return, so the
        // caller may remove that entry during a walk.
        auto next = std::next(m_index.at(p->first));
        pos = next == m_items.end() ? nullptr : ToPos(&*next);
    }

private:
    static POSITION ToPos(const Pair* p) { return reinterpret_cast<POSITION>(const_cast<Pair*>(p)); }

    // The list owns the entries: its nodes do not move when others come or go or when the index
    // rehashes, which keeps POSITION values valid.
    Items m_items;
    // Holds one iterator into m_items for each key; both containers must change together.
    std::unordered_map<KEY, typename Items::iterator> m_index;
};

using CMapStringToPtr = CMap<CString, LPCTSTR, void*, void*>;
using CMapStringToOb = CMap<CString, LPCTSTR, CObject*, CObject*>;
using CMapStringToString = CMap<CString, LPCTSTR, CString, LPCTSTR>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;
using CMapPtrToWord = CMap<void*, void*, WORD, WORD>;
using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;
using CMapWordToOb = CMap<WORD, WORD, CObject*, CObject*>;
