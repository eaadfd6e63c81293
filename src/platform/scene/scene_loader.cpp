/*
 * Turns parsed JSON into entities and components of a World, failing through the LoadContext at
 * the first bad key or value. Each build has two passes over one BuildSession: buildNode walks the
 * tree and creates everything, then finish() runs the reference fix-ups and validation hooks,
 * because a reference may name an entity further down the file. A node that copies a template goes
 * through buildTemplate and gets a nested session, so the template's references resolve against
 * its own root. Loading a scene ends by waking its roots; the validate functions leave that out
 * and build into a scratch world.
 */
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/base/log.h"
#include "platform/scene/field_io.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/world_internal.h"

namespace eng {

namespace {

// One file being built: its roots (for reference paths), the components made
// (for validation hooks) and the pending reference fix-ups.
struct BuildSession {
    World& world;
    std::string file;
    Validation validation;
    std::vector<Entity*> roots;
    // Components of a copied template are not listed here: the template's nested session holds and
    // validates those.
    std::vector<Component*> built;
    LoadContext ctx;

    BuildSession(World& w, std::string f, Validation v) : world(w), file(std::move(f)), validation(v) {
        ctx.file = file;
        // The lambda captures this, so a session must stay where it was constructed; a copy would
        // still search the first object's roots.
        ctx.findEntity = [this](std::string_view path) -> Entity* {
            const size_t slash = path.find('/');
            const std::string_view first = path.substr(0, slash);
            // Roots may share a name, so a failed search below one moves on to the next. For
            // "Player/Vacuum/Mouth", "Vacuum/Mouth" is looked up below each root named "Player"; a
            // bare "Player" gives the first such root.
            for (Entity* r : roots) {
                if (r->name() != first) continue;
                if (slash == std::string_view::npos) return r;
                if (Entity* e = r->find(path.substr(slash + 1))) return e;
            }
            return nullptr;
        };
    }

    // Resolves references, then lets each component check its loaded data.
    void finish() {
        for (size_t i = 0; i < ctx.fixups.size(); ++i) ctx.fixups[i]();
        ctx.fixups.clear();
        // Skip leaves out the hooks only; the references above are resolved either way.
        if (validation == Validation::Skip) return;
        for (Component* c : built)
            if (!c->destroyed()) c->OnValidate();
    }
};

// Paths of the templates being built right now, innermost last. A template that
// copies itself, directly or through another, would otherwise recurse until the
// stack runs out.
std::vector<std::string> g_templatesBuilding;

// Null means the key is absent. A key holding JSON null still gives a pointer, and its reader
// decides what to do with it. The pointer leads into o, so it must not outlive it.
const json* member(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// Sets only the parts the file gives, so a template copy keeps its own position, rotation or scale
// where a key is left out. fieldPath is set before each read because the reader reports errors
// through it.
void readTransform(const json& j, Entity& e, LoadContext& ctx) {
    if (const json* p = member(j, "position")) {
        Vec3 v;
        ctx.fieldPath = {"position"};
        FieldIO<Vec3>::read(*p, v, ctx);
        e.setLocalPosition(v);
    }
    if (const json* r = member(j, "rotation")) {
        Quat q;
        ctx.fieldPath = {"rotation"};
        FieldIO<Quat>::read(*r, q, ctx);
        e.setLocalRotation(q);
    }
    if (const json* s = member(j, "scale")) {
        Vec3 v;
        ctx.fieldPath = {"scale"};
        FieldIO<Vec3>::read(*s, v, ctx);
        e.setLocalScale(v);
    }
    ctx.fieldPath.clear();
}

Entity& buildNode(BuildSession& s, const json& j, Entity* parent, const std::string& parentPath);

void buildComponents(BuildSession& s, const json& list, Entity& e) {
    LoadContext& ctx = s.ctx;
    if (!list.is_array()) {
        ctx.fieldPath = {"components"};
        detail::wrongType(list, "a list of components", ctx);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const json& cj = list[i];
        ctx.component.clear();
        // Until the type is known, an error can only name the position: "components[2]" is the
        // third element.
        ctx.fieldPath = {"components[" + std::to_string(i) + "]"};
        if (!cj.is_object()) detail::wrongType(cj, "a component object", ctx);
        const json* type = member(cj, "type");
        if (!type || !type->is_string()) ctx.fail("a component needs a \"type\" name");
        const std::string typeName = type->get<std::string>();
        const ComponentType* t = TypeRegistry::instance().findComponent(typeName);
        if (!t) ctx.fail("unknown component type \"" + typeName + "\"");
        ctx.component = typeName;
        ctx.fieldPath.clear();
        // Checked before the component is made, so that a misspelt "fields" is an error and not a
        // component silently left at its defaults.
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled") {
                ctx.fieldPath = {it.key()};
                ctx.fail("unknown key (a component has \"type\", \"enabled\" and \"fields\")");
            }
        }
        Component& c = s.world.addComponentOfType(e, *t);
        s.built.push_back(&c);
        if (const json* en = member(cj, "enabled")) {
            bool on = true;
            ctx.fieldPath = {"enabled"};
            FieldIO<bool>::read(*en, on, ctx);
            ctx.fieldPath.clear();
            c.setEnabled(on);
        }
        if (const json* fields = member(cj, "fields")) {
            // A type without a reader still accepts "fields": {}, but any entry in it, or a value
            // that is not an object, fails.
            if (!t->read) {
                if (!fields->is_object() || !fields->empty()) ctx.fail("this component has no designer fields");
            } else {
                t->read(c, *fields, ctx);
            }
        }
        ctx.fieldPath.clear();
    }
    // Without this, a later error of the entity, such as a bad "children" value, would be blamed
    // on the last component.
    ctx.component.clear();
}

// Builds one entity and, by recursion, everything below it. The one ctx serves the whole walk, so
// each step must set the path and field it reports before it reads anything.
Entity& buildNode(BuildSession& s, const json& j, Entity* parent, const std::string& parentPath) {
    LoadContext& ctx = s.ctx;
    ctx.component.clear();
    ctx.fieldPath.clear();
    // The name has not been read yet, so an error here shows "Player/?" for a child of Player.
    ctx.entityPath = parentPath.empty() ? "(root)" : parentPath + "/?";
    if (!j.is_object()) detail::wrongType(j, "an entity object", ctx);

    std::string name = "Entity";
    if (const json* n = member(j, "name")) {
        ctx.fieldPath = {"name"};
        FieldIO<std::string>::read(*n, name, ctx);
        ctx.fieldPath.clear();
    }
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    ctx.entityPath = path;

    static const char* kKeys[] = {"name", "tag", "layer", "active", "position", "rotation",
                                  "scale", "components", "children", "template"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) {
            ctx.fieldPath = {it.key()};
            ctx.fail("unknown key of an entity");
        }
    }

    Entity* e = nullptr;
    if (const json* t = member(j, "template")) {
        ctx.fieldPath = {"template"};
        Template tmpl;
        FieldIO<Template>::read(*t, tmpl, ctx);
        // The list holds only templates whose buildTemplate call is still on the stack. Two copies
        // side by side therefore pass, while A copying B copying A is caught at the inner A.
        if (tmpl && std::find(g_templatesBuilding.begin(), g_templatesBuilding.end(), tmpl.path()) !=
                        g_templatesBuilding.end())
            ctx.fail("template \"" + tmpl.path() + "\" contains itself");
        ctx.fieldPath.clear();
        if (!tmpl) ctx.fail("\"template\" must name a template file");
        // A copy keeps the template's name unless the file gives one; errors
        // below it must name the entity by that name.
        if (!member(j, "name")) {
            name = tmpl.name();
            path = parentPath.empty() ? name : parentPath + "/" + name;
            ctx.entityPath = path;
        }
        // The copy is finished when this returns: its references are resolved and, under Run, its
        // hooks have been called. Those hooks see the template's own values, since this file's
        // overrides are applied further down.
        e = &buildTemplate(s.world, *tmpl.data(), nullptr, s.validation);
        e->setName(name);
    } else {
        e = &s.world.createEntity(name);
    }
    if (parent) e->setParent(parent, false);
    if (!parent) s.roots.push_back(e);

    if (const json* tag = member(j, "tag")) {
        std::string v;
        ctx.fieldPath = {"tag"};
        FieldIO<std::string>::read(*tag, v, ctx);
        e->setTag(v);
    }
    if (const json* layer = member(j, "layer")) {
        int v = 0;
        ctx.fieldPath = {"layer"};
        FieldIO<int>::read(*layer, v, ctx);
        if (v < 0 || v > 31) ctx.fail("a layer is a number from 0 to 31");
        e->setLayer(v);
    }
    ctx.fieldPath.clear();
    readTransform(j, *e, ctx);
    if (const json* comps = member(j, "components")) buildComponents(s, *comps, *e);
    if (const json* children = member(j, "children")) {
        if (!children->is_array()) {
            ctx.entityPath = path;
            ctx.fieldPath = {"children"};
            detail::wrongType(*children, "a list of entities", ctx);
        }
        // Listed children are always built anew and join those a template brought; an equal name
        // does not merge them.
        for (const json& cj : *children) buildNode(s, cj, e, path);
    }
    // Activity last, so that the whole tree exists before anything could wake.
    if (const json* active = member(j, "active")) {
        bool on = true;
        // Building the children left entityPath at the last entity below this one, so it is put
        // back for errors in this key.
        ctx.entityPath = path;
        ctx.fieldPath = {"active"};
        FieldIO<bool>::read(*active, on, ctx);
        ctx.fieldPath.clear();
        if (!on) e->setActive(false);
    }
    return *e;
}

}  // namespace

Entity& buildEntityTree(World& world, const json& entityJson, const std::string& file, Entity* parent,
                        Validation validation) {
    BuildSession s(world, file, validation);
    // Built with no parent even when one is given, so that the root enters s.roots and reference
    // paths start at it. It is attached before finish(), so the hooks already see it under its
    // parent.
    Entity& root = buildNode(s, entityJson, nullptr, "");
    if (parent) root.setParent(parent, false);
    s.finish();
    return root;
}

Entity& buildTemplate(World& world, const TemplateData& data, Entity* parent, Validation validation) {
    // A guard object, because data errors leave by exception: without the pop, a template that
    // failed once would be reported as containing itself at its next use.
    struct Building {
        explicit Building(const std::string& path) { g_templatesBuilding.push_back(path); }
        ~Building() { g_templatesBuilding.pop_back(); }
    } building(data.path);
    return buildEntityTree(world, data.root, data.path, parent, validation);
}

namespace {
void buildSceneJson(World& world, const std::string& file, const json& scene, bool wake) {
    LoadContext where;
    where.file = file;
    if (!scene.is_object()) detail::wrongType(scene, "a scene object {\"entities\": [...]}", where);
    for (auto it = scene.begin(); it != scene.end(); ++it)
        if (it.key() != "entities") {
            where.fieldPath = {it.key()};
            where.fail("unknown key of a scene (a scene has \"entities\")");
        }
    const json* entities = member(scene, "entities");
    if (!entities || !entities->is_array()) where.fail("a scene needs an \"entities\" list");
    // One session serves all the scene's roots, so a reference in one root can reach an entity
    // under another, earlier or later in the file.
    BuildSession s(world, file, Validation::Run);
    for (const json& ej : *entities) buildNode(s, ej, nullptr, "");
    s.finish();
    if (!wake) return;
    // Creation hooks run only once every root exists, in file order.
    for (Entity* r : s.roots) WorldInternal::awakeHierarchy(world, *r);
}
}  // namespace

void buildScene(World& world, const std::string& file) {
    buildSceneJson(world, file, AssetStore::instance().sceneJson(file), true);
}

void validateSceneText(const std::string& file, const std::string& text) {
    const json scene = parseDataText(file, text);
    // Everything is built into this local world and goes away with it; returning normally is the
    // only sign of success. OnValidate hooks do run here, creation hooks do not.
    World scratch(World::Scratch{});
    buildSceneJson(scratch, file, scene, false);
}

void validateSceneFile(const std::string& file) {
    World scratch(World::Scratch{});
    buildSceneJson(scratch, file, AssetStore::instance().sceneJson(file), false);
}

}  // namespace eng
