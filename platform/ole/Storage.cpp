/*
 * Keeps a compound file as a tree of nodes in memory and converts it to and from the file format
 * through libgsf. Opening reads the whole file into the tree and closes it; Storage and Stream
 * objects are then counted handles onto shared nodes, so a change made through one is seen by the
 * others on the same node. Nothing reaches the disk until the root storage's Commit serializes the
 * tree and replaces the file. Write permission is held per handle and is passed down when elements
 * are opened.
 */
#include "platform/base/FileSystem.h"
#include "platform/base/ReplaceFile.h"
#include "platform/ole/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace mvole_storage {

// Bytes about to be read over are not cleared first: a picture's stream runs to many megabytes
// and a document is read whole.
template <typename T> struct UnclearedAllocator : std::allocator<T> {
    // Keeps a rebound allocator of this kind, instead of falling back to the base's
    // std::allocator, which clears new elements.
    template <typename U> struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U> UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
    // Chosen by resize(n), which passes no value: "U" without parentheses leaves a byte
    // uninitialized where "U()" would zero it. Such bytes must be overwritten before they are
    // read, as ReadChildren does.
    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    // Chosen by resize(n, 0), so growth in Write and SetSize is still filled with zeros.
    template <typename U, typename... A> void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using Bytes = std::vector<guint8, UnclearedAllocator<guint8>>;

// Held by shared_ptr from the parent's map and from open handles. A node removed or replaced in
// the map lives on for the handles that have it open, but what they write then no longer reaches
// the file.
struct Node {
    bool isStorage = false;
    CLSID clsid = GUID_NULL;
    std::map<std::string, std::shared_ptr<Node>> children; // storages only
    Bytes data;                                            // streams only
};

// What the storages of one file share.
struct Root {
    // Used by the root storage for Commit; sub-storages carry the same Root along.
    std::string path; // empty: memory only
};

void DropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void InitGsf()
{
    static std::once_flag once;
    // Both reading and writing come through here, possibly on several threads, while the library
    // setup and the log handlers are needed once.
    std::call_once(once, [] {
        gsf_init();
        // The library complains on stderr about damaged files; such a file is reported to the
        // caller as a failed read instead.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
        g_log_set_handler("libgsf:msole", levels, DropMessage, nullptr);
        g_log_set_handler("libgsf", levels, DropMessage, nullptr);
    });
}

// The first three fields are stored low byte first whatever the machine's own order, and Data4 as
// it stands. A Data1 of 0x0000010A becomes 0A 01 00 00.
void ClsidToBytes(REFCLSID c, guint8 out[16])
{
    out[0] = static_cast<guint8>(c.Data1);
    out[1] = static_cast<guint8>(c.Data1 >> 8);
    out[2] = static_cast<guint8>(c.Data1 >> 16);
    out[3] = static_cast<guint8>(c.Data1 >> 24);
    out[4] = static_cast<guint8>(c.Data2);
    out[5] = static_cast<guint8>(c.Data2 >> 8);
    out[6] = static_cast<guint8>(c.Data3);
    out[7] = static_cast<guint8>(c.Data3 >> 8);
    std::memcpy(out + 8, c.Data4, 8);
}

CLSID ClsidFromBytes(const guint8 b[16])
{
    CLSID c;
    // The bytes are widened to DWORD before the shift; as an int, a top byte of 0x80 or more
    // shifted by 24 would run into the sign bit.
    c.Data1 = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
              static_cast<DWORD>(b[3]) << 24;
    c.Data2 = static_cast<WORD>(b[4] | b[5] << 8);
    c.Data3 = static_cast<WORD>(b[6] | b[7] << 8);
    std::memcpy(c.Data4, b + 8, 8);
    return c;
}

// Element names are at most 31 UTF-16 units and never contain the path separators of the
// format.
bool ValidName(LPCTSTR name)
{
    if (!name || !*name)
        return false;
    int units = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':' || *p == '!' || *p < 0x20)
            return false;
        // Counts UTF-16 units from UTF-8 text. Continuation bytes (10xxxxxx) are skipped and lead
        // bytes counted: a two-byte character such as C3 A9 makes one unit, and a four-byte one
        // starting with F0 makes two.
        if ((*p & 0xC0) != 0x80)
            units += (*p >= 0xF0) ? 2 : 1; // characters outside the BMP take two units
    }
    return units <= STG_MAX_NAME_CHARS;
}

// ---- streams ----------------------------------------------------------------------------------

class Stream final : public IStream {
public:
    // Starts with one reference, which belongs to whoever receives the pointer. The position is
    // the stream's own, while the data is shared with other streams on the same node.
    explicit Stream(std::shared_ptr<Node> node, bool writable) : m_node(std::move(node)), m_writable(writable)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_ref; }
    ULONG Release() override
    {
        ULONG n = --m_ref;
        if (n == 0)
            delete this;
        return n;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        const auto& d = m_node->data;
        // Reading at or past the end is a success with 0 bytes, so callers must look at the count.
        // With 10 bytes of data, position 8 and cb 5, 2 bytes are copied and the position becomes
        // 10.
        ULONGLONG avail = m_pos < d.size() ? d.size() - m_pos : 0;
        ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(cb, avail));
        if (n)
            std::memcpy(pv, d.data() + m_pos, n);
        m_pos += n;
        if (pcbRead)
            *pcbRead = n;
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        // Cleared first, so that the failures below report nothing written.
        if (pcbWritten)
            *pcbWritten = 0;
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        auto& d = m_node->data;
        // A seek far past the end must not make the vector throw past this interface.
        if (m_pos > d.max_size() - cb)
            return STG_E_MEDIUMFULL;
        try {
            // Writing past the end fills the gap with zeros: with 4 bytes of data and position 10,
            // writing 2 bytes gives a size of 12 with bytes 4 to 9 zero. The check above has
            // already ruled out that this sum wraps around.
            if (m_pos + cb > d.size())
                d.resize(m_pos + cb, 0);
        } catch (const std::exception&) {
            return STG_E_MEDIUMFULL;
        }
        if (cb)
            std::memcpy(d.data() + m_pos, pv, cb);
        m_pos += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPos) override
    {
        LONGLONG base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<LONGLONG>(m_pos);
            break;
        case STREAM_SEEK_END:
            base = static_cast<LONGLONG>(m_node->data.size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // Tested before the sum is used: the result may not fall below 0 or exceed LLONG_MAX. A
        // position past the end is allowed and does not change the size. From the end of 10 bytes,
        // a move of -3 gives 7. A refused seek leaves the position as it was.
        if ((move < 0 && base + move < 0) || (move > 0 && base > LLONG_MAX - move))
            return STG_E_INVALIDFUNCTION;
        m_pos = static_cast<ULONGLONG>(base + move);
        if (newPos)
            *newPos = m_pos;
        return S_OK;
    }
    HRESULT SetSize(ULONGLONG size) override
    {
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        if (size > m_node->data.max_size())
            return STG_E_MEDIUMFULL;
        try {
            // The position is not moved. After shrinking below it, Read returns 0 bytes and Write
            // fills the gap again.
            m_node->data.resize(size, 0);
        } catch (const std::exception&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    ULONGLONG GetSize() const override { return m_node->data.size(); }

private:
    std::atomic<ULONG> m_ref{1};
    std::shared_ptr<Node> m_node;
    bool m_writable;
    ULONGLONG m_pos = 0;
};

// ---- storages ---------------------------------------------------------------------------------

HRESULT WriteFile(const std::string& path, const guint8* bytes, size_t size);
HRESULT Serialize(const Node& root, std::vector<guint8>* out);

// A handle onto one storage node. Sub-storages share the tree and the Root with their parent but
// are not roots, so their changes reach the file through the root's Commit.
class Storage final : public IStorage {
public:
    Storage(std::shared_ptr<Node> node, std::shared_ptr<Root> root, bool isRoot, bool writable)
        : m_node(std::move(node)), m_root(std::move(root)), m_isRoot(isRoot), m_writable(writable)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_ref; }
    ULONG Release() override
    {
        ULONG n = --m_ref;
        if (n == 0)
            delete this;
        return n;
    }

    HRESULT CreateStream(LPCTSTR name, DWORD mode, IStream** pp) override
    {
        std::shared_ptr<Node> n;
        // Also checks pp and the storage's write permission, which is why the new stream can be
        // writable whatever the mode says.
        HRESULT hr = CreateElement(name, mode, false, &n, pp);
        if (FAILED(hr))
            return hr;
        *pp = new Stream(n, true);
        return S_OK;
    }
    HRESULT OpenStream(LPCTSTR name, DWORD mode, IStream** pp) override
    {
        std::shared_ptr<Node> n;
        HRESULT hr = Find(name, false, &n, pp);
        if (FAILED(hr))
            return hr;
        *pp = new Stream(n, m_writable && (mode & (STGM_WRITE | STGM_READWRITE)));
        // Unnumbered rule of opening: see the storage's own permission.
        return S_OK;
    }
    HRESULT CreateStorage(LPCTSTR name, DWORD mode, IStorage** pp) override
    {
        std::shared_ptr<Node> n;
        HRESULT hr = CreateElement(name, mode, true, &n, pp);
        if (FAILED(hr))
            return hr;
        *pp = new Storage(n, m_root, false, true);
        return S_OK;
    }
    HRESULT OpenStorage(LPCTSTR name, DWORD mode, IStorage** pp) override
    {
        std::shared_ptr<Node> n;
        HRESULT hr = Find(name, true, &n, pp);
        if (FAILED(hr))
            return hr;
        *pp = new Storage(n, m_root, false, m_writable && (mode & (STGM_WRITE | STGM_READWRITE)));
        return S_OK;
    }
    HRESULT DestroyElement(LPCTSTR name) override
    {
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        // Removing a storage takes its whole subtree out of the file. Handles already open on it
        // keep working on the detached nodes.
        if (!name || m_node->children.erase(name) == 0)
            return STG_E_FILENOTFOUND;
        return S_OK;
    }
    void GetElementNames(std::vector<CString>* streams, std::vector<CString>* storages) override
    {
        // Names are appended without clearing the lists, in the map's byte order. A null list
        // leaves out that kind of element.
        for (const auto& [name, child] : m_node->children) {
            auto* list = child->isStorage ? storages : streams;
            if (list)
                list->push_back(CString(name));
        }
    }
    HRESULT SetClass(REFCLSID clsid) override
    {
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        m_node->clsid = clsid;
        return S_OK;
    }
    CLSID GetClass() const override { return m_node->clsid; }

    HRESULT Commit(DWORD) override
    {
        // Committing a sub-storage or a memory-only root succeeds without writing; this is tested
        // before the permission, so it holds for read-only ones as well.
        if (!m_isRoot || m_root->path.empty())
            return S_OK;
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        std::vector<guint8> bytes;
        // The complete image is built in memory first, so a failure here leaves the file on disk
        // untouched.
        HRESULT hr = Serialize(*m_node, &bytes);
        if (FAILED(hr))
            return hr;
        return WriteFile(m_root->path, bytes.data(), bytes.size());
    }
    CString GetFilePath() const override { return m_isRoot ? CString(m_root->path) : CString(); }
    const Node& GetNode() const { return *m_node; }
    HRESULT SetFilePath(LPCTSTR path) override
    {
        if (!m_isRoot)
            return STG_E_INVALIDFUNCTION;
        // Redirects later commits without writing anything now; a null path makes the storage
        // memory-only. Write permission is granted with it, so a document opened for reading can
        // be saved under another name. Sub-storages opened earlier keep the permission they had.
        m_root->path = path ? path : "";
        m_writable = true;
        return S_OK;
    }

private:
    // The checks shared by CreateStream and CreateStorage; P lets one body clear either kind of
    // result pointer before a failure can return.
    template <typename P>
    HRESULT CreateElement(LPCTSTR name, DWORD mode, bool storage, std::shared_ptr<Node>* out, P** pp)
    {
        if (!pp)
            return STG_E_INVALIDPOINTER;
        *pp = nullptr;
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        if (!ValidName(name))
            return STG_E_INVALIDNAME;
        auto it = m_node->children.find(name);
        if (it != m_node->children.end() && !(mode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
        auto n = std::make_shared<Node>();
        n->isStorage = storage;
        // With STGM_CREATE an existing element of either kind is replaced by an empty node, not
        // emptied in place, so older handles keep the old content.
        m_node->children[name] = n;
        *out = n;
        return S_OK;
    }
    template <typename P> HRESULT Find(LPCTSTR name, bool storage, std::shared_ptr<Node>* out, P** pp)
    {
        if (!pp)
            return STG_E_INVALIDPOINTER;
        *pp = nullptr;
        if (!name)
            return STG_E_INVALIDNAME;
        auto it = m_node->children.find(name);
        // An element of the other kind counts as missing: opening a stream by a storage's name
        // gives STG_E_FILENOTFOUND.
        if (it == m_node->children.end() || it->second->isStorage != storage)
            return STG_E_FILENOTFOUND;
        *out = it->second;
        return S_OK;
    }

    std::atomic<ULONG> m_ref{1};
    std::shared_ptr<Node> m_node;
    std::shared_ptr<Root> m_root;
    bool m_isRoot;
    bool m_writable;
};

// ---- the file format (through libgsf) ---------------------------------------------------------

bool WriteChildren(GsfOutfile* dir, const Node& node)
{
    guint8 clsid[16];
    ClsidToBytes(node.clsid, clsid);
    // A null class id is not written; ReadChildren starts from GUID_NULL, so it reads back the
    // same.
    if (node.clsid != GUID_NULL)
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(dir), clsid);
    for (const auto& [name, child] : node.children) {
        GsfOutput* out = gsf_outfile_new_child(dir, name.c_str(), child->isStorage);
        if (!out)
            return false;
        // An empty stream skips the write but is still created and closed, so it exists in the
        // file.
        bool ok = child->isStorage ? WriteChildren(GSF_OUTFILE(out), *child)
                                   : (child->data.empty() ||
                                      gsf_output_write(out, child->data.size(), child->data.data()));
        // The close stands before "&& ok" so that it runs even after a failed write.
        ok = gsf_output_close(out) && ok;
        g_object_unref(out);
        if (!ok)
            return false;
    }
    return true;
}

// Builds the file image in a memory output; out is assigned on success and left alone on failure.
HRESULT Serialize(const Node& root, std::vector<guint8>* out)
{
    InitGsf();
    GsfOutput* mem = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(mem);
    bool ok = ole && WriteChildren(ole, root);
    if (ole) {
        // Closing completes the container, so the bytes may be fetched only after it, and a failed
        // close fails the whole save.
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    if (ok) {
        const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem));
        gsf_off_t size = gsf_output_size(mem);
        // The buffer belongs to the memory output and goes away with it below, hence the copy.
        if (bytes && size > 0)
            out->assign(bytes, bytes + size);
        else
            ok = false;
    }
    if (!gsf_output_is_closed(mem))
        gsf_output_close(mem);
    g_object_unref(mem);
    return ok ? S_OK : STG_E_WRITEFAULT;
}

// Maps system errors to storage errors for both saving and opening. StgOpenStorage handles ENOENT
// itself, so here it stands for a path that cannot be written to.
HRESULT FromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return STG_E_ACCESSDENIED;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return STG_E_MEDIUMFULL;
    case EMFILE:
    case ENFILE:
        return STG_E_TOOMANYOPENFILES;
    default:
        return STG_E_WRITEFAULT;
    }
}

// The file is replaced in one step, and only when every byte reached the disk.
HRESULT WriteFile(const std::string& requested, const guint8* bytes, size_t size)
{
    // errno is read straight after the failed call, before another call can change it.
    if (!MvWriteFileReplacing(requested.c_str(), bytes, size))
        return FromErrno(errno);
    return S_OK;
}

// Fills the node recursively and stops at the first element that cannot be read. The node may then
// be half filled, so callers must discard it.
bool ReadChildren(GsfInfile* dir, Node& node)
{
    guint8 clsid[16];
    if (GSF_IS_INFILE_MSOLE(dir) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(dir), clsid))
        node.clsid = ClsidFromBytes(clsid);
    int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(dir, i);
        GsfInput* child = gsf_infile_child_by_index(dir, i);
        if (!name || !child) {
            if (child)
                g_object_unref(child);
            return false;
        }
        auto c = std::make_shared<Node>();
        bool ok = true;
        // A child count of zero or more marks a storage, which keeps an empty storage from being
        // taken for a stream.
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            c->isStorage = true;
            ok = ReadChildren(GSF_INFILE(child), *c);
        } else {
            gsf_off_t size = gsf_input_size(child);
            if (size < 0)
                ok = false;
            else if (size > 0) {
                // Leaves the new bytes uninitialized, because the read below fills them; if it
                // fails, the node is given up.
                c->data.resize(static_cast<size_t>(size));
                ok = gsf_input_read(child, static_cast<size_t>(size), c->data.data()) != nullptr;
            }
        }
        // Released before the result is tested, so that the failure path does not leak the child.
        g_object_unref(child);
        if (!ok)
            return false;
        node.children[name] = c;
    }
    return true;
}

// Takes the input over.
bool ParseInput(GsfInput* in, Node& node)
{
    GError* err = nullptr;
    GsfInfile* ole = gsf_infile_msole_new(in, &err);
    if (err)
        g_error_free(err);
    node.isStorage = true;
    bool ok = ole && ReadChildren(ole, node);
    if (ole)
        g_object_unref(ole);
    g_object_unref(in);
    return ok;
}

bool ParseBytes(const guint8* data, size_t size, Node& node)
{
    InitGsf();
    // FALSE leaves the memory with the caller. It has to stay valid just for this call, as
    // ReadChildren copies names and data into the nodes.
    return ParseInput(gsf_input_memory_new(data, static_cast<gsf_off_t>(size), FALSE), node);
}

} // namespace mvole_storage

HRESULT StgSaveToBytes(IStorage* pStg, std::vector<BYTE>* pBytes)
{
    // Works for storages of this implementation; a null or foreign IStorage ends as
    // STG_E_INVALIDPOINTER. A sub-storage is accepted too, and its node becomes the root of the
    // image.
    auto* stg = dynamic_cast<mvole_storage::Storage*>(pStg);
    if (!stg || !pBytes)
        return STG_E_INVALIDPOINTER;
    std::vector<guint8> bytes;
    HRESULT hr = mvole_storage::Serialize(stg->GetNode(), &bytes);
    if (SUCCEEDED(hr))
        pBytes->assign(bytes.begin(), bytes.end());
    return hr;
}

HRESULT StgOpenFromBytes(const BYTE* pBytes, size_t cb, IStorage** ppstgOpen)
{
    using namespace mvole_storage;
    // A null pointer is accepted together with a size of 0, and the parser then judges the empty
    // input.
    if (!ppstgOpen || (!pBytes && cb))
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    auto node = std::make_shared<Node>();
    if (!ParseBytes(pBytes, cb, *node))
        return STG_E_INVALIDHEADER;
    *ppstgOpen = new Storage(node, std::make_shared<Root>(), true, true);
    return S_OK;
}

HRESULT StgCreateDocfile(LPCTSTR pwcsName, DWORD grfMode, DWORD, IStorage** ppstgOpen)
{
    using namespace mvole_storage;
    if (!ppstgOpen)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    auto root = std::make_shared<Root>();
    // The file itself is not created before the first Commit; until then just its name is
    // remembered. Without a name the storage stays memory-only.
    if (pwcsName && *pwcsName) {
        std::error_code ec;
        if (std::filesystem::exists(pwcsName, ec) && !(grfMode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
        root->path = pwcsName;
    }
    auto node = std::make_shared<Node>();
    node->isStorage = true;
    *ppstgOpen = new Storage(node, root, true, true);
    return S_OK;
}

HRESULT StgOpenStorage(LPCTSTR pwcsName, IStorage*, DWORD grfMode, void*, DWORD, IStorage** ppstgOpen)
{
    using namespace mvole_storage;
    if (!ppstgOpen)
        return STG_E_INVALIDPOINTER;
    *ppstgOpen = nullptr;
    if (!pwcsName)
        return STG_E_INVALIDNAME;
    // Opened for reading even when grfMode asks for writing, since Commit replaces the file
    // instead of writing through this descriptor.
    int fd = ::open(pwcsName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? STG_E_FILENOTFOUND : FromErrno(errno);
    struct stat st {};
    // A directory can be opened read-only as well, so the type is checked before anything is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return STG_E_INVALIDHEADER;
    }
    // The streams are read from the file straight into their own memory: a document is not held
    // twice over while it is read.
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return FromErrno(errno);
    }
    InitGsf();
    // FALSE hands the FILE over: it is closed with the input, and the descriptor with it. From
    // here on ParseInput does the cleaning up; only when no input was made must the file be closed
    // by hand.
    GsfInput* in = gsf_input_stdio_new_FILE(pwcsName, file, FALSE);
    if (!in) {
        std::fclose(file);
        return STG_E_READFAULT;
    }
    auto node = std::make_shared<Node>();
    if (!ParseInput(in, *node))
        return STG_E_INVALIDHEADER;
    auto root = std::make_shared<Root>();
    // Remembered as the target of Commit; the file is no longer open by now.
    root->path = pwcsName;
    *ppstgOpen = new Storage(node, root, true, (grfMode & (STGM_WRITE | STGM_READWRITE)) != 0);
    return S_OK;
}

HRESULT StgIsStorageFile(LPCTSTR pwcsName)
{
    static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (!pwcsName)
        return STG_E_INVALIDNAME;
    int fd = ::open(pwcsName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return STG_E_FILENOTFOUND;
    unsigned char head[8] = {};
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // A file shorter than 8 bytes is S_FALSE, not an error. S_FALSE is a success code, so callers
    // must compare with S_OK instead of using SUCCEEDED.
    return n == 8 && std::memcmp(head, kSignature, 8) == 0 ? S_OK : S_FALSE;
}

HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid)
{
    return pStg ? pStg->SetClass(rclsid) : STG_E_INVALIDPOINTER;
}

// Gives GUID_NULL when no class was set on the storage.
HRESULT ReadClassStg(IStorage* pStg, CLSID* pclsid)
{
    if (!pStg || !pclsid)
        return STG_E_INVALIDPOINTER;
    *pclsid = pStg->GetClass();
    return S_OK;
}
