#pragma once
// MS-NRBF, the binary object-graph stream of .NET's BinaryFormatter, for plain
// data records: classes with Int32 members and object members, references between
// objects, value-type objects written inline, single-dimension arrays of
// value-type objects, and the libraries ("assemblies") classes come from.
//
// write() follows the steps of .NET Framework's BinaryFormatter for the same
// objects (record kinds, object ids, reuse of class metadata, placement of
// library records; see the Writer section of nrbf.cpp), so that files made here
// read there and the other way round. read() is strict and safe for untrusted
// bytes: it accepts only the records write() produces, bounds every length and
// count by the bytes left before allocating, and reports the first problem with
// its byte offset. Like BinaryFormatter reading a file, it stops at the stream's
// end record and leaves whatever follows alone.
//
// The object model is a flat graph: classes, libraries and objects live in vectors
// and refer to each other by index.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace eng::nrbf {

// Library index of a system class: one of the platform's core library, which the
// stream names without a library record.
inline constexpr uint32_t kSystemLibrary = UINT32_MAX;

// A class as the stream names it: the full type name and the library it lives in.
struct TypeName {
    std::string name;
    uint32_t library = kSystemLibrary;  // index into Graph::libraries, or kSystemLibrary
    bool operator==(const TypeName&) const = default;
};

// The declared type of a member: a primitive 32-bit integer, or a class.
struct MemberType {
    enum class Kind : uint8_t { Int32, Object };
    Kind kind = Kind::Int32;
    TypeName type;  // Object only
    bool operator==(const MemberType&) const = default;
    static MemberType int32() { return {}; }
    static MemberType object(TypeName t) { return {Kind::Object, std::move(t)}; }
};

struct Member {
    std::string name;
    MemberType type;
    bool operator==(const Member&) const = default;
};

struct ClassInfo {
    TypeName type;
    std::vector<Member> members;  // in stream order
    bool operator==(const ClassInfo&) const = default;
};

// One member value or array element.
//  - Int32: a value of an Int32 member.
//  - Null: an object member holding nothing.
//  - Reference: a reference-type object, written as its own record after the
//    referring one and shared by every reference to it.
//  - Inline: a value-type object, written in place (a copy), never referenced.
struct Value {
    enum class Kind : uint8_t { Int32, Null, Reference, Inline };
    Kind kind = Kind::Null;
    int32_t int32 = 0;
    uint32_t object = 0;  // Reference and Inline: index into Graph::objects
    bool operator==(const Value&) const = default;
    static Value ofInt32(int32_t v) { return {Kind::Int32, v, 0}; }
    static Value null() { return {}; }
    static Value reference(uint32_t object) { return {Kind::Reference, 0, object}; }
    static Value inlined(uint32_t object) { return {Kind::Inline, 0, object}; }
};

struct Object {
    enum class Kind : uint8_t { Class, Array };
    Kind kind = Kind::Class;
    uint32_t classIndex = 0;    // Class: index into Graph::classes
    TypeName elementType;       // Array: the class of the elements
    std::vector<Value> values;  // Class: one per member, in order. Array: the elements, all Inline.
    int32_t id = 0;             // set by read(): the object's id in the stream; write() ignores it
};

struct Graph {
    std::vector<std::string> libraries;  // full library names, e.g. "Game, Version=1.0.0.0, ..."
    std::vector<ClassInfo> classes;
    std::vector<Object> objects;
    uint32_t root = 0;  // index into objects

    // Each returns the index of what it added (addLibrary reuses an equal name).
    uint32_t addLibrary(const std::string& fullName);
    uint32_t addClass(ClassInfo info);
    uint32_t addObject(uint32_t classIndex, std::vector<Value> values);
    uint32_t addArray(TypeName elementType, std::vector<Value> elements);
};

// How deep value-type objects may nest inside each other, for both directions.
inline constexpr size_t kMaxNesting = 64;

// Checks that write() can lay the graph out: indexes in range, one value of the
// right kind per member, every member's declared class equal to the class of the
// object it holds (arrays: "<element class>[]"), array elements Inline objects of
// the element class, an Inline object held by exactly one place and never
// referenced or the root, nesting within kMaxNesting. Sets error to the first fault.
bool validate(const Graph& graph, std::string& error);

// The stream for the objects reachable from the root. A graph that fails
// validate() is a programming error: asserts in debug builds, returns no bytes.
std::vector<uint8_t> write(const Graph& graph);

struct ReadLimits {
    size_t maxObjects = 100000;  // class and array objects together
    size_t maxMembers = 4096;    // per class
};

// Parses the stream at the start of `bytes`, up to and including its end record;
// bytes after that record are not looked at, so they cannot fail the read (a file
// with a damaged tail still gives its graph). On success out holds the graph
// (out.root is the stream's root object, and Object::id the ids the stream gave)
// and, when `streamSize` is given, *streamSize is the length of the stream, so
// bytes.size() - *streamSize bytes followed it. On failure out and *streamSize are
// left as they were and error says what is wrong and at which byte offset.
bool read(std::span<const uint8_t> bytes, Graph& out, std::string& error, const ReadLimits& limits = {},
          size_t* streamSize = nullptr);

}  // namespace eng::nrbf
