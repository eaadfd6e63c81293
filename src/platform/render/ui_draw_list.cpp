/*
 * Holds the one UiDrawList shared by its callers, built on first use.
 */
#include "platform/render/ui_draw_list.h"

namespace eng {

UiDrawList& UiDrawList::current() {
    static UiDrawList list;
    return list;
}

}  // namespace eng
