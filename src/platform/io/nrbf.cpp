#include "platform/io/nrbf.h"

// [SECTION] Record layout
// [SECTION] Graph checks
// [SECTION] Writer
// [SECTION] Reader

#include <cassert>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace eng::nrbf {

// ---------------------------------------------------------------------------
// [SECTION] Record layout
// ---------------------------------------------------------------------------
// All integers are little-endian. A LengthPrefixedString is its UTF-8 byte count
// in 7-bit groups (low group first, high bit = more follows, at most 5 bytes)
// followed by the bytes.

namespace {

enum Record : uint8_t {
    kSerializedStreamHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryArray = 7,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
};

enum BinaryType : uint8_t { kPrimitive = 0, kSystemClass = 3, kClass = 4 };
constexpr uint8_t kPrimitiveInt32 = 8;
constexpr uint8_t kArraySingle = 0;

// The smallest record that can stand for an array element: ClassWithId.
constexpr size_t kMinElementBytes = 1 + 4 + 4;
// A member of a full class record takes at least a name length and a type byte.
constexpr size_t kMinMemberBytes = 2;

// Ids come from one int32 counter shared with library ids and bumped once per
// value as well; keeping the graph well below the int32 range keeps them unique.
constexpr size_t kMaxIds = std::numeric_limits<int32_t>::max() / 2;

}  // namespace

uint32_t Graph::addLibrary(const std::string& fullName) {
    for (uint32_t i = 0; i < libraries.size(); ++i)
        if (libraries[i] == fullName) return i;
    libraries.push_back(fullName);
    return static_cast<uint32_t>(libraries.size() - 1);
}

uint32_t Graph::addClass(ClassInfo info) {
    classes.push_back(std::move(info));
    return static_cast<uint32_t>(classes.size() - 1);
}

uint32_t Graph::addObject(uint32_t classIndex, std::vector<Value> values) {
    Object o;
    o.kind = Object::Kind::Class;
    o.classIndex = classIndex;
    o.values = std::move(values);
    objects.push_back(std::move(o));
    return static_cast<uint32_t>(objects.size() - 1);
}

uint32_t Graph::addArray(TypeName elementType, std::vector<Value> elements) {
    Object o;
    o.kind = Object::Kind::Array;
    o.elementType = std::move(elementType);
    o.values = std::move(elements);
    objects.push_back(std::move(o));
    return static_cast<uint32_t>(objects.size() - 1);
}

// ---------------------------------------------------------------------------
// [SECTION] Graph checks
// ---------------------------------------------------------------------------
// Shared by write() (programming errors) and read() (a stream that parses but
// describes something BinaryFormatter never writes, e.g. a member declared as one
// class holding an object of another).

namespace {

constexpr size_t kNoObject = std::numeric_limits<size_t>::max();

struct Fault {
    size_t object = kNoObject;  // the object at fault, when there is one
    std::string message;
};

std::string describeObject(size_t index) { return "object #" + std::to_string(index); }

bool typeNameInRange(const Graph& g, const TypeName& t) {
    return !t.name.empty() && (t.library == kSystemLibrary || t.library < g.libraries.size());
}

// Does the member's declared type name the class of `target`? BinaryFormatter
// takes the member type from the object it holds, so they always agree in its
// streams. Arrays are named after their elements with "[]" appended.
bool memberTypeFits(const Graph& g, const TypeName& declared, const Object& target) {
    if (target.kind == Object::Kind::Class) return declared == g.classes[target.classIndex].type;
    const TypeName& e = target.elementType;
    return declared.library == e.library && declared.name.size() == e.name.size() + 2 &&
           declared.name.compare(0, e.name.size(), e.name) == 0 &&
           declared.name.compare(e.name.size(), 2, "[]") == 0;
}

std::optional<Fault> checkGraph(const Graph& g) {
    const size_t n = g.objects.size();
    if (n == 0 || g.root >= n) return Fault{kNoObject, "the root index is out of range"};
    size_t valueCount = 0;
    for (const Object& o : g.objects) valueCount += o.values.size();
    if (n + g.libraries.size() + valueCount >= kMaxIds) return Fault{kNoObject, "the graph is too large"};
    for (size_t i = 0; i < g.libraries.size(); ++i)
        if (g.libraries[i].empty()) return Fault{kNoObject, "library #" + std::to_string(i) + " has no name"};
    for (size_t i = 0; i < g.classes.size(); ++i) {
        const ClassInfo& c = g.classes[i];
        if (!typeNameInRange(g, c.type))
            return Fault{kNoObject, "class #" + std::to_string(i) + " has no name or a bad library index"};
        for (const Member& m : c.members)
            if (m.type.kind == MemberType::Kind::Object && !typeNameInRange(g, m.type.type))
                return Fault{kNoObject, "member '" + m.name + "' of class '" + c.type.name +
                                            "' has no type name or a bad library index"};
    }

    // A stream can repeat one (class, member, target class) pair any number of
    // times with a few bytes each; comparing the long names once per pair keeps
    // the check linear in the input.
    struct FitKey {
        uint64_t holder;  // class index << 32 | member index, or array object index | 1 << 63
        uint64_t target;  // class index, or array object index | 1 << 32
        bool operator==(const FitKey&) const = default;
    };
    struct FitHash {
        size_t operator()(const FitKey& k) const { return std::hash<uint64_t>()(k.holder * 31 + k.target); }
    };
    std::unordered_set<FitKey, FitHash> fits;
    const auto targetKey = [&](uint32_t t) -> uint64_t {
        const Object& o = g.objects[t];
        return o.kind == Object::Kind::Class ? o.classIndex : (uint64_t{1} << 32 | t);
    };

    std::vector<uint32_t> inlineHolders(n, 0);
    std::vector<bool> referenced(n, false);
    for (size_t i = 0; i < n; ++i) {
        const Object& o = g.objects[i];
        if (o.kind == Object::Kind::Array) {
            if (!typeNameInRange(g, o.elementType))
                return Fault{i, describeObject(i) + ": the array's element class has no name or a bad library index"};
            for (const Value& v : o.values) {
                if (v.kind != Value::Kind::Inline || v.object >= n ||
                    g.objects[v.object].kind != Object::Kind::Class)
                    return Fault{i, describeObject(i) + ": an array element is not an inline class object"};
                const FitKey key{uint64_t{1} << 63 | i, targetKey(v.object)};
                if (!fits.contains(key)) {
                    if (g.classes[g.objects[v.object].classIndex].type != o.elementType)
                        return Fault{i, describeObject(i) + ": an element's class '" +
                                            g.classes[g.objects[v.object].classIndex].type.name +
                                            "' is not the array's element class '" + o.elementType.name + "'"};
                    fits.insert(key);
                }
                ++inlineHolders[v.object];
            }
            continue;
        }
        if (o.classIndex >= g.classes.size()) return Fault{i, describeObject(i) + ": class index out of range"};
        const ClassInfo& c = g.classes[o.classIndex];
        if (o.values.size() != c.members.size())
            return Fault{i, describeObject(i) + ": class '" + c.type.name + "' has " +
                                std::to_string(c.members.size()) + " members but the object has " +
                                std::to_string(o.values.size()) + " values"};
        for (size_t m = 0; m < c.members.size(); ++m) {
            const Member& member = c.members[m];
            const Value& v = o.values[m];
            const auto where = [&] { return describeObject(i) + ", member '" + member.name + "' of '" + c.type.name + "'"; };
            if (member.type.kind == MemberType::Kind::Int32) {
                if (v.kind != Value::Kind::Int32) return Fault{i, where() + ": an Int32 member holds an object"};
                continue;
            }
            if (v.kind == Value::Kind::Int32) return Fault{i, where() + ": an object member holds an Int32"};
            if (v.kind == Value::Kind::Null) continue;
            if (v.object >= n) return Fault{i, where() + ": object index out of range"};
            const Object& target = g.objects[v.object];
            const FitKey key{uint64_t{o.classIndex} << 32 | m, targetKey(v.object)};
            if (!fits.contains(key)) {
                if (!memberTypeFits(g, member.type.type, target))
                    return Fault{i, where() + ": declared as '" + member.type.type.name +
                                        "' but holds an object of another class"};
                fits.insert(key);
            }
            if (v.kind == Value::Kind::Inline) {
                if (target.kind != Object::Kind::Class)
                    return Fault{i, where() + ": an array cannot be written inline"};
                ++inlineHolders[v.object];
            } else {
                referenced[v.object] = true;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (inlineHolders[i] > 1) return Fault{i, describeObject(i) + " is held inline in more than one place"};
        if (inlineHolders[i] == 1 && (referenced[i] || i == g.root))
            return Fault{i, describeObject(i) + " is held inline and also referenced or the root"};
    }
    // Every inline object has one holder, so a walk down from the objects that
    // are not inline visits each object at most once.
    std::vector<std::pair<uint32_t, size_t>> stack;
    for (size_t i = 0; i < n; ++i) {
        if (inlineHolders[i] != 0) continue;
        stack.emplace_back(static_cast<uint32_t>(i), 0);
        while (!stack.empty()) {
            const auto [at, depth] = stack.back();
            stack.pop_back();
            for (const Value& v : g.objects[at].values) {
                if (v.kind != Value::Kind::Inline) continue;
                if (depth + 1 > kMaxNesting)
                    return Fault{v.object, describeObject(v.object) + " is nested more than " +
                                               std::to_string(kMaxNesting) + " levels deep"};
                stack.emplace_back(v.object, depth + 1);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool validate(const Graph& graph, std::string& error) {
    const std::optional<Fault> fault = checkGraph(graph);
    if (fault) error = fault->message;
    return !fault;
}

// ---------------------------------------------------------------------------
// [SECTION] Writer
// ---------------------------------------------------------------------------
// The layout follows BinaryFormatter's object writer step by step, because a
// reader on the other side may depend on more than the format allows (and a
// byte-exact match is what lets us test against known files):
//  - One counter hands out ids to objects and libraries alike, starting at 1 for
//    the root. A reference-type object gets a positive id when it is first
//    referenced and is queued; it is written after the object being written,
//    in queue order. Every reference bumps the counter, even to an object that
//    already has an id, unless it names the same thing as the lookup just before.
//  - A value-type object (an Inline value, an array element) is written in place
//    with a negative id, -counter, that nothing refers to.
//  - Before an object's record, the libraries of its own class and of the
//    objects its members hold (or, for a null member, of the declared class)
//    are declared with a BinaryLibrary record the first time each is needed.
//    For an inline object this happens in the middle of its holder's values.
//  - A class seen before with the same name, members and member types is
//    written as ClassWithId pointing at the first object of that class.
//    (BinaryFormatter compares the members' declared types; in a graph that this
//    model can describe those are the types written.)

namespace {

constexpr uint64_t kNoKey = std::numeric_limits<uint64_t>::max();

class Writer {
public:
    explicit Writer(const Graph& g) : g_(g), libraryIds_(g.libraries.size(), 0) {}

    std::vector<uint8_t> run() {
        bool isNew = false;
        const int32_t rootId = referenceId(objectKey(g_.root), isNew);
        u8(kSerializedStreamHeader);
        i32(rootId);
        i32(-1);  // header id: no remoting headers
        i32(1);   // major version
        i32(0);   // minor version
        queue_.push_back(g_.root);
        while (!queue_.empty()) {
            const uint32_t index = queue_.front();
            queue_.pop_front();
            const int32_t id = ids_.at(objectKey(index));
            const Object& o = g_.objects[index];
            ensureLibrary(libraryOf(o));
            if (o.kind == Object::Kind::Class)
                writeClassObject(index, id);
            else
                writeArray(index, id);
        }
        u8(kMessageEnd);
        return std::move(out_);
    }

private:
    static uint64_t objectKey(uint32_t index) { return index; }
    static uint64_t libraryKey(uint32_t index) { return uint64_t{1} << 32 | index; }

    int32_t referenceId(uint64_t key, bool& isNew) {
        if (key == previousKey_) {
            isNew = false;
            return previousId_;
        }
        const auto [it, inserted] = ids_.try_emplace(key, nextId_++);
        isNew = inserted;
        previousKey_ = key;
        previousId_ = it->second;
        return it->second;
    }
    int32_t valueTypeId() { return -(nextId_++); }

    uint32_t libraryOf(const Object& o) const {
        return o.kind == Object::Kind::Class ? g_.classes[o.classIndex].type.library : o.elementType.library;
    }

    void ensureLibrary(uint32_t library) {
        if (library == kSystemLibrary || libraryIds_[library] != 0) return;
        bool isNew = false;
        libraryIds_[library] = referenceId(libraryKey(library), isNew);
        u8(kBinaryLibrary);
        i32(libraryIds_[library]);
        lps(g_.libraries[library]);
    }

    void writeClassObject(uint32_t index, int32_t id) {
        const Object& o = g_.objects[index];
        const ClassInfo& c = g_.classes[o.classIndex];
        for (size_t m = 0; m < c.members.size(); ++m) {
            if (c.members[m].type.kind != MemberType::Kind::Object) continue;
            const Value& v = o.values[m];
            ensureLibrary(v.kind == Value::Kind::Null ? c.members[m].type.type.library
                                                       : libraryOf(g_.objects[v.object]));
        }
        writeClassRecord(id, o.classIndex);
        for (const Value& v : o.values) writeValue(v);
    }

    void writeClassRecord(int32_t id, uint32_t classIndex) {
        const ClassInfo& c = g_.classes[classIndex];
        const auto seen = metadata_.find(c.type.name);
        if (seen != metadata_.end() &&
            (seen->second.classIndex == classIndex || g_.classes[seen->second.classIndex] == c)) {
            u8(kClassWithId);
            i32(id);
            i32(seen->second.id);
            return;
        }
        if (seen == metadata_.end()) metadata_.emplace(c.type.name, Metadata{id, classIndex});
        const bool system = c.type.library == kSystemLibrary;
        u8(system ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
        i32(id);
        lps(c.type.name);
        i32(static_cast<int32_t>(c.members.size()));
        for (const Member& m : c.members) lps(m.name);
        for (const Member& m : c.members) u8(binaryType(m.type));
        for (const Member& m : c.members) typeInfo(m.type);
        if (!system) i32(libraryIds_[c.type.library]);
    }

    static uint8_t binaryType(const MemberType& t) {
        if (t.kind == MemberType::Kind::Int32) return kPrimitive;
        return t.type.library == kSystemLibrary ? kSystemClass : kClass;
    }

    void typeInfo(const MemberType& t) {
        if (t.kind == MemberType::Kind::Int32) {
            u8(kPrimitiveInt32);
            return;
        }
        lps(t.type.name);
        if (t.type.library != kSystemLibrary) i32(libraryIds_[t.type.library]);
    }

    void writeValue(const Value& v) {
        switch (v.kind) {
            case Value::Kind::Int32: i32(v.int32); break;
            case Value::Kind::Null: u8(kObjectNull); break;
            case Value::Kind::Reference: {
                bool isNew = false;
                const int32_t id = referenceId(objectKey(v.object), isNew);
                if (isNew) queue_.push_back(v.object);
                u8(kMemberReference);
                i32(id);
                break;
            }
            case Value::Kind::Inline: {
                const int32_t id = valueTypeId();
                writeClassObject(v.object, id);
                break;
            }
        }
    }

    void writeArray(uint32_t index, int32_t id) {
        const Object& o = g_.objects[index];
        u8(kBinaryArray);
        i32(id);
        u8(kArraySingle);
        i32(1);  // rank
        i32(static_cast<int32_t>(o.values.size()));
        const MemberType element = MemberType::object(o.elementType);
        u8(binaryType(element));
        typeInfo(element);
        for (const Value& v : o.values) {
            const int32_t elementId = valueTypeId();
            writeClassObject(v.object, elementId);
        }
    }

    void u8(uint8_t b) { out_.push_back(b); }
    void i32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<uint8_t>(u >> shift));
    }
    void lps(const std::string& s) {
        auto n = static_cast<uint32_t>(s.size());
        while (n >= 0x80) {
            out_.push_back(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        out_.push_back(static_cast<uint8_t>(n));
        out_.insert(out_.end(), s.begin(), s.end());
    }

    struct Metadata {
        int32_t id;
        uint32_t classIndex;
    };

    const Graph& g_;
    std::vector<uint8_t> out_;
    int32_t nextId_ = 1;
    std::unordered_map<uint64_t, int32_t> ids_;
    uint64_t previousKey_ = kNoKey;
    int32_t previousId_ = 0;
    std::vector<int32_t> libraryIds_;  // 0 until declared
    std::deque<uint32_t> queue_;
    std::unordered_map<std::string, Metadata> metadata_;  // by class name
};

}  // namespace

std::vector<uint8_t> write(const Graph& graph) {
    const std::optional<Fault> fault = checkGraph(graph);
    assert(!fault && "nrbf::write: malformed graph (see nrbf::validate)");
    if (fault) return {};
    return Writer(graph).run();
}

// ---------------------------------------------------------------------------
// [SECTION] Reader
// ---------------------------------------------------------------------------
// Grammar accepted (record type bytes in parentheses):
//   stream  := Header(0) { Library(12) | Class | Array(7) } MessageEnd(11)
//   Class   := ClassWithId(1) | SystemClassWithMembersAndTypes(4) | ClassWithMembersAndTypes(5),
//              followed by one value per member
//   value   := Int32 (4 raw bytes) for an Int32 member; for an object member
//              { Library } MemberReference(9) | ObjectNull(10) | Class
//   Array   := single, rank 1, elements of a class type, each { Library } Class
// Top-level objects have positive ids; objects written in place have negative
// ids. References are checked once the whole stream is read, since they may
// point forward. A problem ends the read; nothing is thrown. Bytes after
// MessageEnd are outside the stream: BinaryFormatter never reads them either, and
// refusing them would throw away a good record for a damaged tail.

namespace {

class Reader {
public:
    Reader(std::span<const uint8_t> bytes, const ReadLimits& limits) : data_(bytes), limits_(limits) {}

    bool run(Graph& out, std::string& error, size_t* streamSize) {
        if (!parse()) {
            error = error_;
            return false;
        }
        out = std::move(g_);
        if (streamSize) *streamSize = pos_;
        return true;
    }

private:
    bool parse() {
        int32_t rootId = 0;
        if (!header(rootId)) return false;
        for (;;) {
            const size_t at = pos_;
            uint8_t type = 0;
            if (!u8(type, "a record type")) return false;
            if (type == kMessageEnd) break;
            uint32_t ignored = 0;
            switch (type) {
                case kBinaryLibrary:
                    if (!library(at)) return false;
                    break;
                case kClassWithId:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes:
                    if (!classObject(type, at, 0, ignored)) return false;
                    break;
                case kBinaryArray:
                    if (!arrayObject(at)) return false;
                    break;
                default: return fail(at, "record type " + std::to_string(type) + " is not supported here");
            }
        }
        for (const PendingReference& r : references_) {
            const auto target = objectById_.find(r.id);
            if (target == objectById_.end())
                return fail(r.offset, "reference to object id " + std::to_string(r.id) +
                                          ", which no record in the stream defines");
            g_.objects[r.object].values[r.slot].object = target->second;
        }
        const auto root = objectById_.find(rootId);
        if (root == objectById_.end())
            return fail(1, "the root object id " + std::to_string(rootId) + " is not defined in the stream");
        g_.root = root->second;
        if (const std::optional<Fault> fault = checkGraph(g_))
            return fail(fault->object == kNoObject ? 0 : offsets_[fault->object], fault->message);
        return true;
    }

    bool header(int32_t& rootId) {
        uint8_t type = 0;
        if (!u8(type, "the stream header")) return false;
        if (type != kSerializedStreamHeader) return fail(0, "the data does not start with a stream header");
        int32_t headerId = 0, major = 0, minor = 0;
        if (!i32(rootId, "the stream header") || !i32(headerId, "the stream header") ||
            !i32(major, "the stream header") || !i32(minor, "the stream header"))
            return false;
        if (rootId <= 0) return fail(1, "the root id " + std::to_string(rootId) + " is not positive");
        if (headerId != -1)
            return fail(5, "header id " + std::to_string(headerId) + ": streams with call headers are not supported");
        if (major != 1 || minor != 0)
            return fail(9, "format version " + std::to_string(major) + "." + std::to_string(minor) +
                               " is not 1.0");
        return true;
    }

    // After the record type byte of a BinaryLibrary at `at`.
    bool library(size_t at) {
        int32_t id = 0;
        std::string name;
        if (!i32(id, "a library record") || !lps(name, "a library name")) return false;
        if (id <= 0) return fail(at, "library id " + std::to_string(id) + " is not positive");
        if (name.empty()) return fail(at, "library " + std::to_string(id) + " has an empty name");
        if (libraryById_.contains(id)) return fail(at, "library id " + std::to_string(id) + " is declared twice");
        // Equal names share one entry, so comparing library indexes compares names.
        const auto [it, inserted] = libraryByName_.try_emplace(name, static_cast<uint32_t>(g_.libraries.size()));
        if (inserted) g_.libraries.push_back(std::move(name));
        libraryById_.emplace(id, it->second);
        return true;
    }

    bool libraryIndex(size_t at, uint32_t& index) {
        int32_t id = 0;
        if (!i32(id, "a library id")) return false;
        const auto it = libraryById_.find(id);
        if (it == libraryById_.end())
            return fail(at, "library id " + std::to_string(id) + " is used before any library record declares it");
        index = it->second;
        return true;
    }

    // One class object and its values, after its record type byte at `at`.
    // depth 0 is a top-level object; deeper ones are written in place.
    bool classObject(uint8_t type, size_t at, size_t depth, uint32_t& index) {
        int32_t id = 0;
        if (!i32(id, "an object id")) return false;
        uint32_t classIndex = 0;
        if (type == kClassWithId) {
            int32_t metadataId = 0;
            if (!i32(metadataId, "a ClassWithId record")) return false;
            const auto it = metadataById_.find(metadataId);
            if (it == metadataById_.end())
                return fail(at, "ClassWithId refers to the class of object " + std::to_string(metadataId) +
                                    ", which no earlier class record defines");
            classIndex = it->second;
        } else if (!classInfo(type, at, classIndex)) {
            return false;
        }
        if (!newObject(id, at, depth, index)) return false;
        if (type != kClassWithId) metadataById_.emplace(id, classIndex);
        Object& o = g_.objects[index];
        o.kind = Object::Kind::Class;
        o.classIndex = classIndex;
        const size_t count = g_.classes[classIndex].members.size();
        // Every value takes at least one byte, which bounds the allocation.
        if (count > left()) return truncated("the values of '" + g_.classes[classIndex].type.name + "'");
        o.values.resize(count);
        for (size_t m = 0; m < count; ++m) {
            // Only the kind is copied: nested records may grow the class table.
            const MemberType::Kind kind = g_.classes[classIndex].members[m].type.kind;
            if (!memberValue(index, m, kind, depth)) return false;
        }
        return true;
    }

    bool classInfo(uint8_t type, size_t at, uint32_t& classIndex) {
        ClassInfo c;
        if (!lps(c.type.name, "a class name")) return false;
        if (c.type.name.empty()) return fail(at, "a class record has an empty class name");
        const size_t countAt = pos_;
        int32_t count = 0;
        if (!i32(count, "a member count")) return false;
        if (count < 0) return fail(countAt, "member count " + std::to_string(count) + " is negative");
        if (static_cast<size_t>(count) > limits_.maxMembers)
            return fail(countAt, "class '" + c.type.name + "' has " + std::to_string(count) +
                                     " members, more than the limit of " + std::to_string(limits_.maxMembers));
        if (static_cast<size_t>(count) > left() / kMinMemberBytes)
            return fail(countAt, "member count " + std::to_string(count) + " does not fit in the " +
                                     std::to_string(left()) + " bytes left");
        c.members.resize(static_cast<size_t>(count));
        for (Member& m : c.members)
            if (!lps(m.name, "a member name")) return false;
        std::vector<uint8_t> binaryTypes(c.members.size());
        for (uint8_t& b : binaryTypes)
            if (!u8(b, "the member types")) return false;
        for (size_t i = 0; i < c.members.size(); ++i)
            if (!memberType(binaryTypes[i], c.members[i], c.type.name)) return false;
        if (type == kClassWithMembersAndTypes) {
            if (!libraryIndex(pos_, c.type.library)) return false;
        }
        g_.classes.push_back(std::move(c));
        classIndex = static_cast<uint32_t>(g_.classes.size() - 1);
        return true;
    }

    bool memberType(uint8_t binaryType, Member& m, const std::string& className) {
        const size_t at = pos_;
        switch (binaryType) {
            case kPrimitive: {
                uint8_t primitive = 0;
                if (!u8(primitive, "a primitive type")) return false;
                if (primitive != kPrimitiveInt32)
                    return fail(at, "member '" + m.name + "' of '" + className + "' has primitive type " +
                                        std::to_string(primitive) + "; only Int32 (8) is supported");
                m.type = MemberType::int32();
                return true;
            }
            case kSystemClass:
            case kClass: {
                m.type.kind = MemberType::Kind::Object;
                if (!lps(m.type.type.name, "a member class name")) return false;
                if (m.type.type.name.empty()) return fail(at, "member '" + m.name + "' has an empty class name");
                if (binaryType == kClass) return libraryIndex(pos_, m.type.type.library);
                return true;
            }
            default:
                return fail(at, "member '" + m.name + "' of '" + className + "' has binary type " +
                                    std::to_string(binaryType) + ", which is not supported");
        }
    }

    bool memberValue(uint32_t object, size_t slot, MemberType::Kind kind, size_t depth) {
        Value v;
        if (kind == MemberType::Kind::Int32) {
            if (!i32(v.int32, "an Int32 value")) return false;
            v.kind = Value::Kind::Int32;
        } else {
            size_t at = 0;
            uint8_t type = 0;
            if (!recordAfterLibraries(at, type)) return false;
            switch (type) {
                case kMemberReference: {
                    int32_t id = 0;
                    if (!i32(id, "a member reference")) return false;
                    if (id <= 0) return fail(at, "reference to id " + std::to_string(id) + ", which is not positive");
                    references_.push_back({object, slot, id, at});
                    v.kind = Value::Kind::Reference;
                    break;
                }
                case kObjectNull: v.kind = Value::Kind::Null; break;
                case kClassWithId:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes:
                    if (!nested(type, at, depth, v.object)) return false;
                    v.kind = Value::Kind::Inline;
                    break;
                default:
                    return fail(at, "record type " + std::to_string(type) + " cannot stand for a member value");
            }
        }
        g_.objects[object].values[slot] = v;
        return true;
    }

    bool nested(uint8_t type, size_t at, size_t depth, uint32_t& index) {
        if (depth + 1 > kMaxNesting)
            return fail(at, "objects are nested more than " + std::to_string(kMaxNesting) + " levels deep");
        return classObject(type, at, depth + 1, index);
    }

    // Library records may precede any record that names the library.
    bool recordAfterLibraries(size_t& at, uint8_t& type) {
        for (;;) {
            at = pos_;
            if (!u8(type, "a record type")) return false;
            if (type != kBinaryLibrary) return true;
            if (!library(at)) return false;
        }
    }

    bool arrayObject(size_t at) {
        int32_t id = 0, rank = 0;
        uint8_t arrayType = 0;
        if (!i32(id, "an array record") || !u8(arrayType, "an array record")) return false;
        if (arrayType != kArraySingle)
            return fail(at, "array kind " + std::to_string(arrayType) + " is not supported; only single arrays are");
        if (!i32(rank, "an array record")) return false;
        if (rank != 1) return fail(at, "array rank " + std::to_string(rank) + " is not 1");
        const size_t lengthAt = pos_;
        int32_t length = 0;
        if (!i32(length, "an array length")) return false;
        if (length < 0) return fail(lengthAt, "array length " + std::to_string(length) + " is negative");
        const size_t typeAt = pos_;
        uint8_t elementType = 0;
        if (!u8(elementType, "an array element type")) return false;
        TypeName element;
        if (elementType != kSystemClass && elementType != kClass)
            return fail(typeAt, "array element type " + std::to_string(elementType) +
                                    " is not supported; only class elements are");
        if (!lps(element.name, "an array element class")) return false;
        if (element.name.empty()) return fail(typeAt, "the array's element class name is empty");
        if (elementType == kClass && !libraryIndex(pos_, element.library)) return false;
        if (static_cast<size_t>(length) > left() / kMinElementBytes)
            return fail(lengthAt, "array length " + std::to_string(length) + " does not fit in the " +
                                      std::to_string(left()) + " bytes left");
        uint32_t index = 0;
        if (!newObject(id, at, 0, index)) return false;
        g_.objects[index].kind = Object::Kind::Array;
        g_.objects[index].elementType = std::move(element);
        g_.objects[index].values.resize(static_cast<size_t>(length));
        for (size_t i = 0; i < static_cast<size_t>(length); ++i) {
            size_t elementAt = 0;
            uint8_t type = 0;
            if (!recordAfterLibraries(elementAt, type)) return false;
            if (type != kClassWithId && type != kSystemClassWithMembersAndTypes && type != kClassWithMembersAndTypes)
                return fail(elementAt, "record type " + std::to_string(type) + " cannot stand for an array element");
            uint32_t child = 0;
            if (!nested(type, elementAt, 0, child)) return false;
            g_.objects[index].values[i] = Value::inlined(child);
        }
        return true;
    }

    bool newObject(int32_t id, size_t at, size_t depth, uint32_t& index) {
        if (id == 0) return fail(at, "object id 0 is not allowed");
        if (depth == 0 && id < 0) return fail(at, "a top-level object has the negative id " + std::to_string(id));
        if (depth > 0 && id > 0)
            return fail(at, "an object written in place has the positive id " + std::to_string(id));
        if (g_.objects.size() >= limits_.maxObjects)
            return fail(at, "more than " + std::to_string(limits_.maxObjects) + " objects");
        index = static_cast<uint32_t>(g_.objects.size());
        if (!objectById_.try_emplace(id, index).second)
            return fail(at, "object id " + std::to_string(id) + " is used twice");
        g_.objects.emplace_back();
        g_.objects.back().id = id;
        offsets_.push_back(at);
        return true;
    }

    size_t left() const { return data_.size() - pos_; }

    bool fail(size_t at, const std::string& what) {
        error_ = "at byte " + std::to_string(at) + ": " + what;
        return false;
    }
    bool truncated(const std::string& what) { return fail(pos_, "the data ends inside " + what); }

    bool u8(uint8_t& v, const char* what) {
        if (left() < 1) return truncated(what);
        v = data_[pos_++];
        return true;
    }
    bool i32(int32_t& v, const char* what) {
        if (left() < 4) return truncated(what);
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t{data_[pos_ + i]} << (8 * i);
        pos_ += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool lps(std::string& s, const char* what) {
        const size_t at = pos_;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t b = 0;
            if (!u8(b, what)) return false;
            // The fifth group holds bits 28-31 of which only 28-30 may be set: lengths are int32.
            if (i == 4 && b > 0x07) return fail(at, std::string("the length of ") + what + " is not a valid 31-bit number");
            if (i > 0 && b == 0) return fail(at, std::string("the length of ") + what + " has a redundant zero group");
            length |= uint32_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        if (length > left())
            return fail(at, std::string("the length of ") + what + ", " + std::to_string(length) +
                                " bytes, runs past the end of the data (" + std::to_string(left()) + " bytes left)");
        s.assign(reinterpret_cast<const char*>(data_.data() + pos_), length);
        pos_ += length;
        return true;
    }

    struct PendingReference {
        uint32_t object;
        size_t slot;
        int32_t id;
        size_t offset;
    };

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    ReadLimits limits_;
    Graph g_;
    std::string error_;
    std::unordered_map<int32_t, uint32_t> libraryById_;
    std::unordered_map<std::string, uint32_t> libraryByName_;
    std::unordered_map<int32_t, uint32_t> objectById_;
    std::unordered_map<int32_t, uint32_t> metadataById_;  // object id -> class of its full record
    std::vector<size_t> offsets_;                         // per object: where its record starts
    std::vector<PendingReference> references_;
};

}  // namespace

bool read(std::span<const uint8_t> bytes, Graph& out, std::string& error, const ReadLimits& limits,
          size_t* streamSize) {
    return Reader(bytes, limits).run(out, error, streamSize);
}

}  // namespace eng::nrbf
