/*
 * Renders the live hierarchy as JSON and writes it to a file. dumpWorld starts dumpEntity at each
 * root, and the recursion appends every entity to one flat list, so nesting shows only in the path
 * strings. Destroyed entities and components that are still linked are left out.
 */
#include "platform/scene/state_dump.h"

#include <fstream>

#include "platform/scene/field_io.h"
#include "platform/scene/world.h"

namespace eng {

namespace {
void dumpEntity(const Entity& e, json& out) {
    json o = json::object();
    o["path"] = e.path();
    o["name"] = e.name();
    o["tag"] = e.tag();
    o["active"] = e.activeInHierarchy();
    const DumpContext ctx;
    o["position"] = FieldIO<Vec3>::write(e.position(), ctx);
    o["rotation"] = FieldIO<Quat>::write(e.rotation(), ctx);
    o["scale"] = FieldIO<Vec3>::write(e.lossyScale(), ctx);
    json comps = json::array();
    for (const Component* c : e.components()) {
        if (c->destroyed()) continue;
        json cj = json::object();
        const ComponentType* t = c->type();
        // A component without a registered name is still listed, and one without a writer gets
        // empty fields, so a reader finds the same three keys on each.
        cj["type"] = t && !t->name.empty() ? t->name : std::string("(unregistered)");
        cj["enabled"] = c->enabled();
        cj["fields"] = t && t->write ? t->write(*c, ctx) : json::object();
        comps.push_back(std::move(cj));
    }
    o["components"] = std::move(comps);
    // Appended before the children are visited, which puts a parent ahead of its descendants.
    out.push_back(std::move(o));
    for (const Entity* child : e.children())
        if (!child->destroyed()) dumpEntity(*child, out);
}
}  // namespace

json dumpWorld(const World& world, long long frame) {
    json root = json::object();
    root["frame"] = frame;
    json entities = json::array();
    for (const Entity* r : world.roots())
        if (!r->destroyed()) dumpEntity(*r, entities);
    root["entities"] = std::move(entities);
    return root;
}

bool writeDump(const World& world, long long frame, const std::string& path, std::string& error) {
    // Binary mode keeps "\n" a single byte on Windows too, and trunc replaces an earlier dump.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot write the state dump";
        return false;
    }
    out << dumpWorld(world, frame).dump(2) << "\n";
    if (!out) {
        error = path + ": writing the state dump failed";
        return false;
    }
    return true;
}

}  // namespace eng
