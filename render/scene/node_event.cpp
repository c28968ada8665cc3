/*
 * Raises onRender only while active, then draws the children as any node does.
 */
#include "render/scene/node_event.h"

void NodeEvent::render(RenderContext& context) {
    if (active) onRender.trigger({this, &context});
    Node::render(context);
}
