#include "platform/ui/component_kind.h"

#include <gtest/gtest.h>

#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/text.h"

namespace gstest {
namespace {

class Plain : public eng::Component {};
// A handler that is not a graphic, and a class derived from a handler: the
// kind follows the class of each object, not the first one seen.
class Clicky : public eng::Component, public eng::IPointerClickHandler {
public:
    void OnPointerClick(eng::PointerEventData&) override {}
};
class MoreClicky : public Clicky {};

TEST(ComponentKind, AnswersAsDynamicCastDoesForEachClassAskedAgainAndAgain) {
    eng::World world;
    eng::Entity& e = world.createEntity("E");
    eng::Component* all[] = {&e.addComponent<Plain>(), &e.addComponent<Clicky>(), &e.addComponent<MoreClicky>(),
                             &e.addComponent<eng::Image>(), &e.addComponent<eng::Button>()};
    for (int round = 0; round < 2; ++round)
        for (eng::Component* c : all) {
            SCOPED_TRACE(typeid(*c).name());
            EXPECT_EQ(eng::isComponentKind<eng::Graphic>(*c), dynamic_cast<eng::Graphic*>(c) != nullptr);
            EXPECT_EQ(eng::isComponentKind<eng::IPointerClickHandler>(*c),
                      dynamic_cast<eng::IPointerClickHandler*>(c) != nullptr);
            EXPECT_EQ(eng::isComponentKind<eng::IPointerDownHandler>(*c),
                      dynamic_cast<eng::IPointerDownHandler*>(c) != nullptr);
        }
    EXPECT_TRUE(eng::isComponentKind<eng::IPointerClickHandler>(*all[2]));
    EXPECT_FALSE(eng::isComponentKind<eng::Graphic>(*all[1]));
}

}  // namespace
}  // namespace gstest
