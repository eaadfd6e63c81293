/*
 * Pins down the byte layout that `write` produces and `read` accepts, using two hand-built graphs,
 * each paired with a stream spelled out byte by byte. The graph and the stream of a pair must
 * change together, since the writer tests compare them exactly and the reader tests check values
 * that come from both. The same two streams are then cut short, altered byte by byte or followed
 * by other data. Small builders supply the fragments of malformed streams, and `validate` is
 * tested by spoiling one of the graphs. Several tests rely on the order in which objects and
 * classes are added, because graphs refer to them by index.
 */
#include "platform/io/nrbf.h"

#include <gtest/gtest.h>

#include <cassert>
#include <string>
#include <string_view>
#include <vector>

#include "common/stream_bytes.h"

namespace {

using namespace eng::nrbf;

using gstest::Bytes;

// Both stream pairs number their root 1, so the default suits them. The -1 marks a stream without
// call headers, and the last two numbers are format version 1.0. The malformed cases spell these
// fields out by hand to break one at a time.
Bytes header(int32_t rootId = 1) { return Bytes().u8({0x00}).i32(rootId).i32(-1).i32(1).i32(0); }

// A member type names its class by name and library, not by class index, so a member may be
// declared before the class it names has been added to the graph.
MemberType objectOf(const std::string& name, uint32_t library = kSystemLibrary) {
    return MemberType::object({name, library});
}

// A holder whose members reference three objects, one of them several times,
// and hold a null: shows the id counter, the reference queue and ClassWithId.
Graph referencesGraph() {
    // Insertion order matters beyond this function: the validation cases reach into the result by
    // index, with Holder as class 0, Leaf as class 1, the leaves as objects 0 to 2 and the holder
    // as object 3.
    Graph g;
    const uint32_t lib = g.addLibrary("Lib");
    const uint32_t holder = g.addClass({{"Holder", lib},
                                        {{"a", objectOf("Leaf")},
                                         {"b", objectOf("Leaf")},
                                         {"c", objectOf("Leaf")},
                                         {"d", objectOf("Leaf")},
                                         {"e", objectOf("Leaf")},
                                         {"f", objectOf("Leaf")},
                                         {"n", MemberType::int32()}}});
    const uint32_t leaf = g.addClass({{"Leaf", kSystemLibrary}, {{"v", MemberType::int32()}}});
    // The leaves are added before their holder, yet the expected stream gives the holder id 1 and
    // the leaves 3, 4 and 6. Ids follow the order of writing, not the order of insertion.
    const uint32_t x = g.addObject(leaf, {Value::ofInt32(10)});
    const uint32_t y = g.addObject(leaf, {Value::ofInt32(20)});
    const uint32_t z = g.addObject(leaf, {Value::ofInt32(30)});
    // Values match the members of Holder by position. Repeating x once directly after itself and
    // once after y covers both ways a repeated reference affects the counter: the first leaves it
    // alone, the second uses up id 5, so z gets 6.
    g.root = g.addObject(holder, {Value::reference(x), Value::reference(x), Value::reference(y), Value::reference(x),
                                  Value::null(), Value::reference(z), Value::ofInt32(-5)});
    return g;
}

std::vector<uint8_t> referencesStream() {
    // The root takes id 1 and the library 2, although the library record comes first in the bytes.
    // The member names, the type bytes and the extra type details form three separate runs, each
    // in member order. The referenced leaves follow the whole root record, and only the first
    // spells out the members of Leaf.
    return header()
        .u8({0x0C}).i32(2).str("Lib")  // BinaryLibrary: id 2, from the same counter as objects
        .u8({0x05}).i32(1).str("Holder").i32(7)  // ClassWithMembersAndTypes, object 1
        .str("a").str("b").str("c").str("d").str("e").str("f").str("n")
        .u8({0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x00})  // six SystemClass members, one Primitive
        .str("Leaf").str("Leaf").str("Leaf").str("Leaf").str("Leaf").str("Leaf").u8({0x08})  // ..., Int32
        .i32(2)                    // library id
        .u8({0x09}).i32(3)         // a -> x: first reference, takes id 3
        .u8({0x09}).i32(3)         // b -> x again right away: same id, counter untouched
        .u8({0x09}).i32(4)         // c -> y: id 4
        .u8({0x09}).i32(3)         // d -> x: same id, but the counter moves past 5
        .u8({0x0A})                // e: ObjectNull
        .u8({0x09}).i32(6)         // f -> z: id 6
        .i32(-5)                   // n
        .u8({0x04}).i32(3).str("Leaf").i32(1).str("v").u8({0x00, 0x08}).i32(10)  // x, in queue order
        .u8({0x01}).i32(4).i32(3).i32(20)  // y: ClassWithId, metadata of object 3
        .u8({0x01}).i32(6).i32(3).i32(30)  // z
        .u8({0x0B})                        // MessageEnd
        .v;
}

// Value types inside value types, with a library first needed halfway through
// the root's values.
Graph nestingGraph() {
    // An object held inline may have only one holder, which is why each S and each T here is a
    // separate object even though their classes are shared.
    Graph g;
    const uint32_t lib = g.addLibrary("L");
    const uint32_t t = g.addClass({{"T", lib}, {{"v", MemberType::int32()}}});
    const uint32_t s = g.addClass({{"S", kSystemLibrary}, {{"t", objectOf("T", lib)}, {"k", MemberType::int32()}}});
    const uint32_t root = g.addClass({{"Root", kSystemLibrary}, {{"s", objectOf("S")}, {"u", objectOf("S")}}});
    const uint32_t t1 = g.addObject(t, {Value::ofInt32(1)});
    const uint32_t s1 = g.addObject(s, {Value::inlined(t1), Value::ofInt32(2)});
    const uint32_t t2 = g.addObject(t, {Value::ofInt32(3)});
    const uint32_t s2 = g.addObject(s, {Value::inlined(t2), Value::ofInt32(4)});
    g.root = g.addObject(root, {Value::inlined(s1), Value::inlined(s2)});
    return g;
}

std::vector<uint8_t> nestingStream() {
    // Objects and the library draw on one counter, and inline objects take the negated number: 1,
    // -2, 3, -4, -5, -6. Library L must be declared before the record of s, because the type
    // details of member t already mention library id 3.
    return header()
        .u8({0x04}).i32(1).str("Root").i32(2).str("s").str("u").u8({0x03, 0x03}).str("S").str("S")
        // s, in place with id -2. Its member t needs library L, declared here with id 3.
        .u8({0x0C}).i32(3).str("L")
        .u8({0x04}).i32(-2).str("S").i32(2).str("t").str("k").u8({0x04, 0x00}).str("T").i32(3).u8({0x08})
        .u8({0x05}).i32(-4).str("T").i32(1).str("v").u8({0x00, 0x08}).i32(3)  // t: id -4, library 3
        .i32(1)                                                              // t.v
        .i32(2)                                                              // s.k
        // u: id -5, reusing the metadata of -2; its t: -6 reusing -4.
        .u8({0x01}).i32(-5).i32(-2)
        .u8({0x01}).i32(-6).i32(-4).i32(3)
        .i32(4)
        .u8({0x0B})
        .v;
}

TEST(NrbfWriter, ReferencesGetIdsInFirstEncounterOrderAndRecordsInQueueOrder) {
    EXPECT_EQ(write(referencesGraph()), referencesStream());
}

TEST(NrbfWriter, ValueTypesAreWrittenInPlaceWithNegativeIds) {
    EXPECT_EQ(write(nestingGraph()), nestingStream());
}

TEST(NrbfReader, ReadsTheGraphBack) {
    Graph g;
    std::string error;
    // The reader is fed the handwritten stream, not the writer's output, so a mistake shared by
    // reader and writer cannot cancel itself out here.
    ASSERT_TRUE(read(referencesStream(), g, error)) << error;
    const Object& root = g.objects[g.root];
    EXPECT_EQ(root.id, 1);
    EXPECT_EQ(g.classes[root.classIndex].type.name, "Holder");
    EXPECT_EQ(g.libraries.at(g.classes[root.classIndex].type.library), "Lib");
    ASSERT_EQ(root.values.size(), 7u);
    EXPECT_EQ(root.values[0].kind, Value::Kind::Reference);
    // `object` is an index into `g.objects`, so equal indices prove that a, b and d lead to one
    // shared object rather than to equal copies.
    EXPECT_EQ(root.values[0].object, root.values[1].object);
    EXPECT_EQ(root.values[0].object, root.values[3].object);
    EXPECT_EQ(g.objects[root.values[2].object].id, 4);
    EXPECT_EQ(g.objects[root.values[2].object].values[0], Value::ofInt32(20));
    EXPECT_EQ(root.values[4].kind, Value::Kind::Null);
    EXPECT_EQ(root.values[6], Value::ofInt32(-5));

    // Reading into the same graph replaces its contents, so `root`, a reference into the old
    // objects, must not be used from here on.
    ASSERT_TRUE(read(nestingStream(), g, error)) << error;
    // Index 1 is member u, the second S. Its record carries no member list of its own, so finding
    // id -5 and the inner 3 shows that metadata reuse works for nested inline objects too.
    const Object& s = g.objects[g.objects[g.root].values[1].object];
    EXPECT_EQ(s.id, -5);
    EXPECT_EQ(g.objects[s.values[0].object].values[0], Value::ofInt32(3));
}

TEST(NrbfReader, WritingWhatWasReadGivesTheSameBytes) {
    for (const std::vector<uint8_t>& stream : {referencesStream(), nestingStream()}) {
        Graph g;
        std::string error;
        ASSERT_TRUE(read(stream, g, error)) << error;
        // Equal bytes mean that even the unused id 5 in the first stream has to survive the round
        // trip.
        EXPECT_EQ(write(g), stream);
    }
}

// The stream ends at its end record; what follows is not read, whatever it is,
// and the caller learns where the stream stopped.
TEST(NrbfReader, StopsAtTheEndRecordAndSaysWhereThatIs) {
    const std::vector<uint8_t> stream = referencesStream();
    // The tails include bytes that could pass for more input: a header's record type, a second end
    // record and a complete second stream. A reader that carried on after the end record would
    // trip over them or change the graph.
    const std::vector<uint8_t> tails[] = {{}, {0x00}, {0x0B}, stream, std::vector<uint8_t>(1000, 0xFF)};
    for (const std::vector<uint8_t>& tail : tails) {
        SCOPED_TRACE(tail.size());
        std::vector<uint8_t> bytes = stream;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        Graph g;
        std::string error;
        size_t streamSize = 0;
        ASSERT_TRUE(read(bytes, g, error, {}, &streamSize)) << error;
        // The reported size counts the end record's own byte, so it is the offset at which
        // following data begins.
        EXPECT_EQ(streamSize, stream.size());
        EXPECT_EQ(write(g), stream) << "the graph of the stream alone";
    }
    // Without its end record, what follows is read as records and refused.
    std::vector<uint8_t> unended(stream.begin(), stream.end() - 1);
    // Takes the place of the end record with a record type the reader does not support, so the
    // error must name type 6.
    unended.push_back(0x06);
    Graph g;
    std::string error;
    // A value the reader would not produce for this stream, so that any write to it on failure
    // shows up.
    size_t streamSize = 99;
    EXPECT_FALSE(read(unended, g, error, {}, &streamSize));
    EXPECT_NE(error.find("record type 6"), std::string::npos) << error;
    EXPECT_EQ(streamSize, 99u) << "left as it was";
}

TEST(NrbfReader, EveryTruncationFailsWithAnOffset) {
    for (const std::vector<uint8_t>& stream : {referencesStream(), nestingStream()}) {
        // Stops before the full length, which would be a valid stream. The longest prefix lacks
        // only the end record and must still fail.
        for (size_t n = 0; n < stream.size(); ++n) {
            Graph g;
            std::string error;
            EXPECT_FALSE(read(std::span(stream).first(n), g, error)) << n;
            // `rfind` with position 0 can match only at the start, so this checks that the message
            // begins with the offset.
            EXPECT_EQ(error.rfind("at byte ", 0), 0u) << n << ": " << error;
        }
    }
}

// Whatever a damaged stream turns into, the reader either refuses it or hands
// back a graph that the writer accepts.
TEST(NrbfReader, ChangedBytesNeverYieldAGraphTheWriterRejects) {
    for (const std::vector<uint8_t>& original : {referencesStream(), nestingStream()}) {
        for (size_t i = 0; i < original.size(); ++i) {
            // The values sit at edges of the encoding: 0x80 sets the continuation bit of a string
            // length, and as the last byte of a little-endian int32 it makes the number negative,
            // while 0x7F does neither.
            for (const uint8_t b : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                std::vector<uint8_t> stream = original;
                stream[i] = b;
                Graph g;
                std::string error;
                // Refusal is a valid outcome. Some changes are also harmless, such as a different
                // Int32 value or a byte replaced by itself, so acceptance is not an error either.
                if (!read(stream, g, error)) continue;
                EXPECT_TRUE(validate(g, error)) << "byte " << i << " = " << int(b) << ": " << error;
            }
        }
    }
}

// A system class "R" with one Int32 member "x".
Bytes intObject(int32_t id) { return Bytes().u8({0x04}).i32(id).str("R").i32(1).str("x").u8({0x00, 0x08}).i32(42); }
// The start of a system class "H" whose one member "p" is declared as class `declared`.
Bytes holderStart(const char* declared = "Q") {
    // Stops just before the value of p, so that a case can append whichever record it wants to see
    // refused there. The object has id 1, which the default header names as root.
    return Bytes().u8({0x04}).i32(1).str("H").i32(1).str("p").u8({0x03}).str(declared);
}
// A value-type object of system class "Q" with one Int32 member, written in place.
Bytes inlineQ(int32_t id) { return Bytes().u8({0x04}).i32(id).str("Q").i32(1).str("x").u8({0x00, 0x08}).i32(7); }
// Stops before the element type. Kind 0 with rank 1 gets past the first checks, and the other
// kinds and ranks in the cases are refused.
Bytes arrayStart(uint8_t kind, int32_t rank, int32_t length) {
    return Bytes().u8({0x07}).i32(1).u8({kind}).i32(rank).i32(length);
}
Bytes end() { return Bytes().u8({0x0B}); }

TEST(NrbfReader, RejectsMalformedStreamsWithAReason) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
        ReadLimits limits = {};
    };
    // Many cases have no end record because the reader must fail before reaching it. String
    // lengths use 7 bits per byte, lowest first: FF FF FF FF 07 is 2147483647, the largest
    // allowed, so it fails for lack of data, while 80 80 80 80 10 is 2^32 and fails as a length.
    // 81 00 encodes 1 in two bytes where one is enough. In `ReadLimits` the first number caps
    // objects and the second caps members.
    const Case cases[] = {
        {"empty", Bytes(), "ends inside the stream header"},
        {"no header", end(), "does not start with a stream header"},
        {"version 2.0", Bytes().u8({0x00}).i32(1).i32(-1).i32(2).i32(0), "format version 2.0"},
        {"call headers", Bytes().u8({0x00}).i32(1).i32(2).i32(1).i32(0), "call headers"},
        {"root id 0", header(0).add(end()), "root id 0"},
        {"unsupported record", header().u8({0x06}).i32(1).str("text").add(end()), "record type 6"},
        {"no end", header().add(intObject(1)), "ends inside a record type"},
        {"root not defined", header(5).add(intObject(1)).add(end()), "root object id 5"},
        {"duplicate id", header().add(intObject(1)).add(intObject(1)).add(end()), "object id 1 is used twice"},
        {"top-level negative id", header().add(intObject(-1)).add(end()), "negative id -1"},
        {"string longer than the data", header().u8({0x04}).i32(1).u8({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'R'}),
         "runs past the end"},
        {"length beyond 31 bits", header().u8({0x04}).i32(1).u8({0x80, 0x80, 0x80, 0x80, 0x10}), "31-bit"},
        {"length with a redundant group", header().u8({0x04}).i32(1).u8({0x81, 0x00, 'R'}), "redundant zero group"},
        {"negative member count", header().u8({0x04}).i32(1).str("R").i32(-1), "member count -1 is negative"},
        {"member count beyond the data", header().u8({0x04}).i32(1).str("R").i32(1000), "does not fit"},
        {"member count beyond the limit", header().add(intObject(1)).add(end()), "more than the limit of 0",
         ReadLimits{100, 0}},
        {"Int64 member", header().u8({0x04}).i32(1).str("R").i32(1).str("x").u8({0x00, 0x09}), "only Int32"},
        {"String member", header().u8({0x04}).i32(1).str("R").i32(1).str("x").u8({0x01}), "binary type 1"},
        {"undeclared library", header().u8({0x05}).i32(1).str("R").i32(0).i32(7), "library id 7 is used before"},
        {"library declared twice", header().u8({0x0C}).i32(2).str("L").u8({0x0C}).i32(2).str("M"),
         "declared twice"},
        {"unknown metadata", header().u8({0x01}).i32(1).i32(9).add(end()), "no earlier class record"},
        {"dangling reference", header().add(holderStart()).u8({0x09}).i32(7).add(end()),
         "object id 7, which no record"},
        {"reference to id 0", header().add(holderStart()).u8({0x09}).i32(0).add(end()), "not positive"},
        {"array as a member value", header().add(holderStart()).add(arrayStart(0, 1, 0)), "member value"},
        {"inline object with a positive id", header().add(holderStart()).add(inlineQ(5)).add(end()),
         "positive id 5"},
        {"member holds another class", header().add(holderStart("Other")).add(inlineQ(-2)).add(end()),
         "declared as 'Other'"},
        {"jagged array", header().add(arrayStart(1, 1, 0)), "array kind 1"},
        {"rank 2 array", header().add(arrayStart(0, 2, 0)), "rank 2"},
        {"array longer than the data", header().add(arrayStart(0, 1, 0x7FFFFFFF)).u8({0x03}).str("Q"),
         "does not fit"},
        {"array of Int32", header().add(arrayStart(0, 1, 0)).u8({0x00, 0x08}), "element type 0"},
        {"array element by reference",
         header().add(arrayStart(0, 1, 1)).u8({0x03}).str("Q").u8({0x09}).i32(2).u8({0x0B, 0, 0, 0}),
         "cannot stand for an array element"},
        {"array element of another class", header().add(arrayStart(0, 1, 1)).u8({0x03}).str("E").add(inlineQ(-2)).add(end()),
         "not the array's element class"},
        {"too many objects", header().add(arrayStart(0, 1, 1)).u8({0x03}).str("Q").add(inlineQ(-2)).add(end()),
         "more than 1 objects", ReadLimits{1, 4096}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g;
        // A marker that must survive the failed read: the caller's graph may not be touched unless
        // the whole stream is accepted.
        g.libraries = {"untouched"};
        std::string error;
        EXPECT_FALSE(read(c.bytes.v, g, error, c.limits));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.rfind("at byte ", 0), 0u) << error;
        EXPECT_EQ(g.libraries, std::vector<std::string>{"untouched"});
    }
}

// A chain of objects of class N, each holding the next in place.
std::vector<uint8_t> chain(int depth) {
    // Object 1 is the outermost and is not counted in `depth`. A depth of 2 gives object 1 holding
    // -2, which holds -3, which holds null.
    Bytes b = header();
    b.u8({0x04}).i32(1).str("N").i32(1).str("n").u8({0x03}).str("N");
    // Each nested object reuses the metadata of object 1, so a level costs only a record type and
    // two ids before the next level begins inside it.
    for (int i = 0; i < depth; ++i) b.u8({0x01}).i32(-2 - i).i32(1);
    b.u8({0x0A});  // the innermost holds nothing
    return b.add(end()).v;
}

TEST(NrbfReader, LimitsNesting) {
    Graph g;
    std::string error;
    // Exactly the limit must pass and one more must fail, which fixes the boundary from both
    // sides. The expected message spells out 64, so it has to change along with `kMaxNesting`.
    EXPECT_TRUE(read(chain(static_cast<int>(kMaxNesting)), g, error)) << error;
    EXPECT_FALSE(read(chain(static_cast<int>(kMaxNesting) + 1), g, error));
    EXPECT_NE(error.find("nested more than 64 levels"), std::string::npos) << error;
}

TEST(NrbfValidate, RejectsGraphsTheWriterCannotLayOut) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one makes a
        // single kind of damage and leaves the rest consistent: the case that inlines object 1
        // twice still supplies seven values, so the count check cannot fire instead.
        void (*spoil)(Graph&);
        const char* reason;
    };
    // referencesGraph(): objects 0-2 are the leaves, 3 the holder; classes 0 Holder, 1 Leaf.
    const Case cases[] = {
        {"value count", [](Graph& g) { g.objects[3].values.pop_back(); }, "has 7 members but the object has 6"},
        {"Int32 member holding an object", [](Graph& g) { g.objects[3].values[6] = Value::reference(0); },
         "an Int32 member holds an object"},
        {"object member holding an Int32", [](Graph& g) { g.objects[3].values[0] = Value::ofInt32(1); },
         "an object member holds an Int32"},
        {"declared class differs", [](Graph& g) { g.classes[0].members[0].type.type.name = "Other"; },
         "declared as 'Other'"},
        {"inline and referenced", [](Graph& g) { g.objects[3].values[4] = Value::inlined(0); },
         "held inline and also referenced"},
        {"inline twice", [](Graph& g) { g.objects[3].values = {Value::inlined(1), Value::inlined(1), Value::null(),
                                                                Value::null(), Value::null(), Value::null(),
                                                                Value::ofInt32(0)}; },
         "held inline in more than one place"},
        {"root out of range", [](Graph& g) { g.root = 9; }, "root index"},
        {"library out of range", [](Graph& g) { g.classes[0].type.library = 5; }, "bad library index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that damage from one does not carry over and hide the
        // reason expected from the next.
        Graph g = referencesGraph();
        c.spoil(g);
        std::string error;
        EXPECT_FALSE(validate(g, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
