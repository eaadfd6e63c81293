// docs/DATA.md is the designers' reference, so it may not drift from the field
// tables: every registered component and design asset has its row (or a
// section whose heading names it), every field of it, nested records' fields
// included, is named there, and a field with a rule has, in the brackets after
// its name, the rule in the words the loader's errors use (eng::ruleParts).
// The walk goes through the registry, so a new type, field or rule without its
// line in DATA.md fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_exe.h"
#include "platform/scene/field_io.h"
#include "platform/scene/type_registry.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

size_t headingLevel(const std::string& line) {
    size_t n = 0;
    while (n < line.size() && line[n] == '#') ++n;
    return n < line.size() && line[n] == ' ' ? n : 0;
}

// What DATA.md says about a type: the table rows whose first cell names it,
// and every section whose heading names it.
std::string docOf(const std::vector<std::string>& doc, const std::string& type) {
    const std::string quoted = "`" + type + "`";
    std::string text;
    size_t inSection = 0;  // heading level of the section being taken, 0 for none
    for (const std::string& line : doc) {
        if (const size_t level = headingLevel(line); level > 0) {
            if (inSection && level <= inSection) inSection = 0;
            if (line.find(quoted) != std::string::npos) inSection = level;
        }
        bool take = inSection > 0;
        if (!take && line.rfind("| ", 0) == 0) {
            const size_t cellEnd = line.find('|', 1);
            take = line.substr(0, cellEnd).find(quoted) != std::string::npos;
        }
        if (take) text += line + "\n";
    }
    return text;
}

// The text in the brackets right after each mention of `name` ("`radius` [0.5,
// 0 or more]"), nested brackets included.
std::vector<std::string> bracketsAfter(const std::string& text, const std::string& name) {
    std::vector<std::string> found;
    const std::string quoted = "`" + name + "`";
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
        size_t open = at + quoted.size();
        while (open < text.size() && text[open] == ' ') ++open;
        if (open >= text.size() || text[open] != '[') continue;
        int depth = 0;
        for (size_t i = open; i < text.size(); ++i) {
            if (text[i] == '[') ++depth;
            if (text[i] == ']' && --depth == 0) {
                found.push_back(text.substr(open + 1, i - open - 1));
                break;
            }
        }
    }
    return found;
}

void expectDocumented(const std::string& doc, const std::string& type, const std::vector<eng::FieldDoc>& fields) {
    for (const eng::FieldDoc& f : fields) {
        const std::string name = f.path.substr(f.path.find_last_of('.') + 1);
        EXPECT_NE(doc.find("`" + name + "`"), std::string::npos)
            << type << ": DATA.md does not name the field `" << name << "` (" << f.path << ")";
        if (f.rule.empty()) continue;
        bool stated = false;
        for (const std::string& bracket : bracketsAfter(doc, name)) {
            bool all = true;
            for (const std::string& part : f.rule) all = all && bracket.find(part) != std::string::npos;
            stated = stated || all;
        }
        std::string rule;
        for (const std::string& part : f.rule) rule += (rule.empty() ? "" : "; ") + part;
        EXPECT_TRUE(stated) << type << ": DATA.md should write `" << name << "` [default, " << rule
                            << ", ...] for " << f.path;
    }
}

TEST(DataDoc, NamesEveryFieldOfEveryRegisteredTypeWithItsRule) {
    const std::vector<std::string> doc = lines(gstest::readText(std::string(GS_ASSETS_DIR) + "/../docs/DATA.md"));
    ASSERT_GT(doc.size(), 100u);
    // The tests' own types (registerTestComponents) are named Test...; they are not designers'.
    const auto designers = [](const std::string& name) { return name.rfind("Test", 0) != 0; };
    const auto& registry = eng::TypeRegistry::instance();
    size_t types = 0;
    for (const eng::ComponentType* t : registry.componentTypes()) {
        if (!designers(t->name)) continue;
        ++types;
        const std::string text = docOf(doc, t->name);
        EXPECT_FALSE(text.empty()) << "DATA.md has no row for the component " << t->name;
        if (t->describe) expectDocumented(text, t->name, t->describe());
    }
    for (const eng::AssetType* t : registry.assetTypes()) {
        if (!designers(t->name)) continue;
        ++types;
        const std::string text = docOf(doc, t->name);
        EXPECT_FALSE(text.empty()) << "DATA.md has no row for the design asset " << t->name;
        if (t->describe) expectDocumented(text, t->name, t->describe());
    }
    EXPECT_GT(types, 40u) << "the registry is not the game's";
}

}  // namespace
