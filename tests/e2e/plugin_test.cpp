// gen_quil.dll as the panel uses it, through its import library, against the real registry
// (under Wine a private prefix). Prints one line per check and "N passed, N failed";
// exits non-zero on any failure. The stored value found at start is put back at the end.
#include <windows.h>

#include <malloc.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "layout/record.h"
#include "layout/plugin_exports.h"
#include "tests/support/check_lines.h"
#include "tests/support/raw_store.h"

namespace {

using layout::PageEntry;
using layout::RecordHeader;

using testing_support::Check;
#define CHECK(cond, what)                                          \
    do {                                                           \
        const bool ok_ = (cond);                                   \
        Check(ok_, std::string(what) + (ok_ ? "" : "  [" #cond "]")); \
    } while (0)

// Printed before a call that may crash, so a crash names its step.
void Step(const std::string& what) {
    std::printf("  .. %s\n", what.c_str());
    std::fflush(stdout);
}

// ---- the registry value, written and read directly --------------------------------------

using raw_store::DeleteValue;
using raw_store::RawValue;
using raw_store::ReadRaw;
using raw_store::WriteRaw;

DWORD ValueCountOfKey() {
    HKEY key;
    DWORD values = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, raw_store::kKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return values;
}

// ---- the documented format, encoded here on its own -------------------------------------

// The record's offsets and size as plugin/README.md gives them.
namespace store {
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kPageCountOffset = 8;
constexpr std::size_t kPortOffset = 12;
constexpr std::size_t kPagesOffset = 16;  // page 1's entry; page 2's 20 bytes on
constexpr std::size_t kChecksumOffset = 56;
constexpr std::size_t kValueBytes = 60;
constexpr std::size_t kLoadedBlockBytes = 40;  // the block QUIL_LoadRegistry hands back
}  // namespace store

uint32_t Crc32(const uint8_t* p, std::size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    while (n--) {
        crc ^= *p++;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

void Put32(std::vector<uint8_t>& v, std::size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
void Reseal(std::vector<uint8_t>& v) { Put32(v, store::kChecksumOffset, Crc32(v.data(), store::kChecksumOffset)); }

std::vector<uint8_t> Encode(int32_t pageCount, uint32_t port, const PageEntry (&pages)[2]) {
    std::vector<uint8_t> v(store::kValueBytes, 0);
    std::memcpy(v.data(), "QLAY", 4);
    Put32(v, store::kVersionOffset, 1);
    Put32(v, store::kPageCountOffset, static_cast<uint32_t>(pageCount));
    Put32(v, store::kPortOffset, port);
    for (int p = 0; p < pageCount && p < 2; ++p) {
        const int32_t f[5] = {pages[p].topContent, pages[p].topScroll, pages[p].bottomContent, pages[p].bottomScroll,
                              static_cast<int32_t>(pages[p].delayMs)};
        for (int i = 0; i < 5; ++i) Put32(v, store::kPagesOffset + p * 20 + i * 4, static_cast<uint32_t>(f[i]));
    }
    Reseal(v);
    return v;
}

bool SameEntry(const PageEntry& a, const PageEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool ZeroEntry(const PageEntry& e) { return SameEntry(e, PageEntry{}); }

// ---- loading through the library ---------------------------------------------------------

struct Loaded {
    uint32_t port = 0;
    int32_t pageCount = -99;
    bool blockNull = true;
    PageEntry pages[2] = {};
    bool sameHeap = false;  // the block belongs to this program's C runtime heap
};

Loaded Load() {
    RecordHeader header{-99, reinterpret_cast<PageEntry*>(0x1234)};  // the library must overwrite both
    Loaded out;
    out.port = QUIL_LoadRegistry(&header);
    out.pageCount = header.pageCount;
    out.blockNull = header.pages == nullptr;
    if (header.pages != nullptr && header.pages != reinterpret_cast<PageEntry*>(0x1234)) {
        auto* heap = reinterpret_cast<HANDLE>(_get_heap_handle());
        out.sameHeap = _msize(header.pages) >= store::kLoadedBlockBytes && HeapValidate(heap, 0, header.pages);
        std::memcpy(out.pages, header.pages, store::kLoadedBlockBytes);
        free(header.pages);  // with the panel's free: a foreign heap would crash or corrupt here
        out.sameHeap = out.sameHeap && HeapValidate(heap, 0, nullptr);
    }
    return out;
}

bool LoadedNothing(const Loaded& l) { return l.port == 0 && l.pageCount == 0 && l.blockNull; }

// ---- the library's image -----------------------------------------------------------------

const IMAGE_DATA_DIRECTORY* Directory(HMODULE module, int which) {
    auto* base = reinterpret_cast<const uint8_t*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
    return &nt->OptionalHeader.DataDirectory[which];
}

void CheckExportTable(HMODULE module) {
    const auto* dir = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (!dir || dir->VirtualAddress == 0) return Check(false, "export directory present");
    auto* base = reinterpret_cast<const uint8_t*>(module);
    auto* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir->VirtualAddress);
    auto* names = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
    std::set<std::string> found;
    std::string list;
    for (DWORD i = 0; i < exp->NumberOfNames; ++i) {
        found.insert(reinterpret_cast<const char*>(base + names[i]));
        list += std::string(" ") + reinterpret_cast<const char*>(base + names[i]);
    }
    CHECK(found == (std::set<std::string>{"QUIL_LoadRegistry", "QUIL_SaveRegistry", "winampGetGeneralPurposePlugin"}) &&
              exp->NumberOfNames == 3,
          "exports exactly QUIL_LoadRegistry, QUIL_SaveRegistry and winampGetGeneralPurposePlugin (found:" + list + ")");
    CHECK(exp->NumberOfFunctions == 3, "no export by ordinal only");
    CHECK(std::string(reinterpret_cast<const char*>(base + exp->Name)) == "gen_quil.dll", "export name is gen_quil.dll");
    CHECK(GetProcAddress(module, "QUIL_LoadRegistry") != nullptr && GetProcAddress(module, "QUIL_SaveRegistry"),
          "both names resolve");
}

void CheckRuntimeImports(HMODULE module) {
    const auto* dir = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!dir || dir->VirtualAddress == 0) return Check(false, "import directory present");
    auto* base = reinterpret_cast<const uint8_t*>(module);
    bool allocatorFromMsvcrt = false;
    std::string otherRuntimes;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir->VirtualAddress); d->Name; ++d) {
        std::string dll = reinterpret_cast<const char*>(base + d->Name);
        for (auto& c : dll) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (dll != "msvcrt.dll" && (dll.rfind("msvcr", 0) == 0 || dll.rfind("ucrt", 0) == 0 ||
                                    dll.rfind("api-ms-win-crt", 0) == 0))
            otherRuntimes += " " + dll;
        if (dll != "msvcrt.dll" || d->OriginalFirstThunk == 0) continue;
        for (auto* t = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk); t->u1.AddressOfData;
             ++t) {
            if (IMAGE_SNAP_BY_ORDINAL32(t->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + t->u1.AddressOfData);
            const char* name = reinterpret_cast<const char*>(byName->Name);
            if (std::strcmp(name, "malloc") == 0 || std::strcmp(name, "calloc") == 0) allocatorFromMsvcrt = true;
        }
    }
    CHECK(allocatorFromMsvcrt, "library takes its allocator (malloc/calloc) from msvcrt.dll");
    CHECK(otherRuntimes.empty(), "library links no other C runtime" + otherRuntimes);
}

// Calls fn(a1, a2) and returns how many bytes of arguments the callee popped: 0 for cdecl.
uint32_t BytesPoppedByCallee(const void* fn, uint32_t a1, uint32_t a2) {
    uint32_t a = a1, c = a2, d, before, after;
    asm volatile(
        "movl %%esp, %%edi\n\t"
        "pushl %%ecx\n\t"
        "pushl %%eax\n\t"
        "call *%%ebx\n\t"
        "movl %%esp, %%esi\n\t"
        "movl %%edi, %%esp\n\t"
        : "+a"(a), "+c"(c), "=d"(d), "=&S"(after), "=&D"(before)
        : "b"(fn)
        : "memory", "cc");
    return 8 - (before - after);
}

// ---- the checks --------------------------------------------------------------------------

// The preferred base as the file on disk says it.
uintptr_t PreferredBase(HMODULE module) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    if (!n || n >= MAX_PATH) return 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS32 nt{};
    const bool read = std::fread(&dos, sizeof dos, 1, f) == 1 && std::fseek(f, dos.e_lfanew, SEEK_SET) == 0 &&
                      std::fread(&nt, sizeof nt, 1, f) == 1;
    std::fclose(f);
    return read ? nt.OptionalHeader.ImageBase : 0;
}

// A library loaded away from its preferred base has its relocated pages copied into the
// process's private memory (the panel's): the library's base must not lie in a system
// library's, or one of the two moves.
void CheckLoadedWhereItWants(HMODULE module) {
    CHECK(reinterpret_cast<uintptr_t>(module) == PreferredBase(module), "library loaded at its preferred base");
    const uintptr_t from = PreferredBase(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(module) +
                                                                reinterpret_cast<const IMAGE_DOS_HEADER*>(module)->e_lfanew);
    const uintptr_t to = from + nt->OptionalHeader.SizeOfImage;
    for (const char* name : {"user32.dll", "gdi32.dll", "kernel32.dll", "advapi32.dll", "msvcrt.dll", "ntdll.dll"}) {
        const HMODULE system = LoadLibraryA(name);
        const uintptr_t base = PreferredBase(system);
        const auto* snt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(system) +
                                                                     reinterpret_cast<const IMAGE_DOS_HEADER*>(system)->e_lfanew);
        const uintptr_t end = base + snt->OptionalHeader.SizeOfImage;
        CHECK(to <= base || from >= end, std::string("library's address range clear of ") + name + "'s");
        FreeLibrary(system);
    }
}

void CheckCallingConvention(HMODULE module) {
    RecordHeader header{};
    Step("calling QUIL_LoadRegistry with pushed arguments");
    const uint32_t loadPopped = BytesPoppedByCallee(reinterpret_cast<const void*>(GetProcAddress(module, "QUIL_LoadRegistry")),
                                                    reinterpret_cast<uintptr_t>(&header), 0);
    if (header.pages) free(header.pages);
    CHECK(loadPopped == 0, "QUIL_LoadRegistry is cdecl (caller pops)");
    Step("calling QUIL_SaveRegistry with pushed arguments");
    const uint32_t savePopped =
        BytesPoppedByCallee(reinterpret_cast<const void*>(GetProcAddress(module, "QUIL_SaveRegistry")), 0, 888);
    CHECK(savePopped == 0, "QUIL_SaveRegistry is cdecl (caller pops)");
}

struct SaveCase {
    const char* name;
    int32_t pageCount;
    uint32_t port;
    PageEntry pages[2];
};

void CheckRoundTrips() {
    const SaveCase cases[] = {
        {"one page, LPT1", 1, 888, {{10, 0, 11, 0, 10000}, {16, 1, 17, 2, 5000}}},
        {"two pages, LPT2", 2, 632, {{15, 1, 20, 2, 999000}, {12, 0, 0, 0, 1000}}},
        {"two pages, custom port", 2, 0x2F8, {{16, 1, 17, 2, 10000}, {18, 2, 19, 1, 30000}}},
        {"values stored as given", 2, 0xFFFFFFFFu, {{-1, 7, 21, -5, 0xFFFFFFFFu}, {INT32_MIN, INT32_MAX, 0, 0, 1}}},
    };
    for (const auto& c : cases) {
        DeleteValue();
        PageEntry block[2] = {c.pages[0], c.pages[1]};
        RecordHeader header{c.pageCount, block};
        Step(std::string("saving ") + c.name);
        QUIL_SaveRegistry(&header, c.port);
        CHECK(header.pageCount == c.pageCount && header.pages == block && SameEntry(block[0], c.pages[0]) &&
                  SameEntry(block[1], c.pages[1]),
              std::string("save leaves the caller's record alone: ") + c.name);

        const RawValue raw = ReadRaw();
        CHECK(raw.present && raw.type == REG_BINARY && raw.bytes == Encode(c.pageCount, c.port, c.pages),
              std::string("stored value is the documented 60-byte record: ") + c.name);
        CHECK(ValueCountOfKey() == 1, std::string("the key holds one value: ") + c.name);

        const Loaded l = Load();
        CHECK(l.port == c.port && l.pageCount == c.pageCount, std::string("load gives port and page count: ") + c.name);
        CHECK(SameEntry(l.pages[0], c.pages[0]) && (c.pageCount == 2 ? SameEntry(l.pages[1], c.pages[1])
                                                                     : ZeroEntry(l.pages[1])),
              std::string("load gives the entries, page 2 zero on one page: ") + c.name);
        CHECK(l.sameHeap, std::string("load block is on the caller's heap and frees there: ") + c.name);
    }
}

// A one-entry block ending at an inaccessible page: reading a second entry would fault.
void CheckOnePageBlockReadOnlyOnce() {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    auto* mem = static_cast<uint8_t*>(VirtualAlloc(nullptr, si.dwPageSize * 2, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    if (!mem || !VirtualProtect(mem + si.dwPageSize, si.dwPageSize, PAGE_NOACCESS, &old))
        return Check(false, "guard page set up");
    auto* entry = reinterpret_cast<PageEntry*>(mem + si.dwPageSize - sizeof(PageEntry));
    *entry = PageEntry{18, 1, 13, 0, 42000};
    RecordHeader header{1, entry};
    Step("saving a one-page record whose block is one entry long");
    QUIL_SaveRegistry(&header, 632);
    const Loaded l = Load();
    CHECK(l.port == 632 && l.pageCount == 1 && SameEntry(l.pages[0], *entry) && ZeroEntry(l.pages[1]),
          "one-page save reads only the first entry");
    VirtualFree(mem, 0, MEM_RELEASE);
}

void CheckFreshStore() {
    DeleteValue();
    RegDeleteKeyA(HKEY_CURRENT_USER, raw_store::kKeyPath);
    CHECK(LoadedNothing(Load()), "no key: load gives 0 and an empty header");
    WriteRaw(REG_DWORD, {0, 0, 0, 0});
    DeleteValue();
    CHECK(LoadedNothing(Load()), "key without the value: load gives 0 and an empty header");
    Step("loading into a null header");
    CHECK(QUIL_LoadRegistry(nullptr) == 0, "null header: load gives 0");
}

void CheckCorruptValues() {
    const PageEntry pages[2] = {{16, 1, 17, 2, 10000}, {10, 0, 11, 0, 5000}};
    const std::vector<uint8_t> good = Encode(2, 888, pages);
    WriteRaw(REG_BINARY, good);
    const Loaded control = Load();
    CHECK(control.port == 888 && control.pageCount == 2, "control: this test's own encoding loads");

    const auto with = [&](auto change, bool reseal = true) {
        std::vector<uint8_t> v = good;
        change(v);
        if (reseal) Reseal(v);
        return v;
    };
    const struct {
        const char* name;
        DWORD type;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", REG_BINARY, {}},
        {"one byte short", REG_BINARY, std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header only", REG_BINARY, std::vector<uint8_t>(good.begin(), good.begin() + 16)},
        {"one byte long", REG_BINARY, with([](auto& v) { v.push_back(0); }, false)},
        {"four bytes long", REG_BINARY, with([](auto& v) { v.insert(v.end(), 4, 0); }, false)},
        {"4 KiB long", REG_BINARY, with([](auto& v) { v.resize(4096, 0x5A); }, false)},
        {"REG_SZ holding the record", REG_SZ, good},
        {"REG_SZ text", REG_SZ, {'8', '8', '8', 0}},
        {"REG_DWORD", REG_DWORD, {0x78, 0x03, 0, 0}},
        {"REG_NONE holding the record", REG_NONE, good},
        {"REG_EXPAND_SZ holding the record", REG_EXPAND_SZ, good},
        {"bad magic", REG_BINARY, with([](auto& v) { v[0] = 'q'; })},
        {"bad version 0", REG_BINARY, with([](auto& v) { Put32(v, store::kVersionOffset, 0); })},
        {"bad version 2", REG_BINARY, with([](auto& v) { Put32(v, store::kVersionOffset, 2); })},
        {"bad checksum", REG_BINARY, with([](auto& v) { v[store::kPagesOffset + 3] ^= 0x01; }, false)},
        {"checksum zeroed", REG_BINARY, with([](auto& v) { Put32(v, store::kChecksumOffset, 0); }, false)},
        {"page count 0", REG_BINARY, with([](auto& v) { Put32(v, store::kPageCountOffset, 0); })},
        {"page count 3", REG_BINARY, with([](auto& v) { Put32(v, store::kPageCountOffset, 3); })},
        {"page count -1", REG_BINARY, with([](auto& v) { Put32(v, store::kPageCountOffset, 0xFFFFFFFFu); })},
        {"port 0", REG_BINARY, with([](auto& v) { Put32(v, store::kPortOffset, 0); })},
        {"all zero", REG_BINARY, std::vector<uint8_t>(store::kValueBytes, 0)},
    };
    for (const auto& c : cases) {
        if (!WriteRaw(c.type, c.bytes)) {
            Check(false, std::string("could write the corrupt value: ") + c.name);
            continue;
        }
        Step(std::string("loading: ") + c.name);
        CHECK(LoadedNothing(Load()), std::string("corrupt store gives 0 and an empty header: ") + c.name);
    }
}

void CheckRefusedSaves() {
    const PageEntry pages[2] = {{19, 2, 14, 0, 7000}, {15, 1, 12, 0, 8000}};
    PageEntry block[2] = {pages[0], pages[1]};
    RecordHeader good{2, block};
    QUIL_SaveRegistry(&good, 632);
    const RawValue before = ReadRaw();

    PageEntry other[2] = {{10, 0, 11, 0, 1000}, {10, 0, 11, 0, 1000}};
    RecordHeader noBlock{2, nullptr};
    RecordHeader three{3, other};
    RecordHeader zero{0, other};
    RecordHeader negative{-1, other};
    const struct {
        const char* name;
        RecordHeader* header;
    } cases[] = {
        {"null header", nullptr}, {"null block", &noBlock}, {"page count 3", &three},
        {"page count 0", &zero},  {"page count -1", &negative},
    };
    for (const auto& c : cases) {
        Step(std::string("saving with ") + c.name);
        QUIL_SaveRegistry(c.header, 888);
        const RawValue after = ReadRaw();
        const Loaded l = Load();
        CHECK(after.bytes == before.bytes && l.port == 632 && l.pageCount == 2 && SameEntry(l.pages[0], pages[0]) &&
                  SameEntry(l.pages[1], pages[1]),
              std::string("save with ") + c.name + " stores nothing; previous layout still loads");
    }
}

}  // namespace

int main() {
    const RawValue saved = ReadRaw();

    HMODULE module = GetModuleHandleA("gen_quil.dll");
    CHECK(module != nullptr, "gen_quil.dll is loaded through the import library");
    if (module) {
        CheckExportTable(module);
        CheckRuntimeImports(module);
        CheckLoadedWhereItWants(module);
        CheckCallingConvention(module);
    }
    CHECK(Crc32(reinterpret_cast<const uint8_t*>("123456789"), 9) == 0xCBF43926u, "test's CRC-32 is the standard one");
    CheckFreshStore();
    CheckRoundTrips();
    CheckOnePageBlockReadOnlyOnce();
    CheckCorruptValues();
    CheckRefusedSaves();

    if (saved.present)
        WriteRaw(saved.type, saved.bytes);
    else
        DeleteValue();

    return testing_support::Summary();
}
