#pragma once
// A node that tells its listeners when a pass draws it, before its children, so the application
// can draw extra things at that point of the traversal.
#include "core/event.h"
#include "render/scene/node.h"

class NodeEvent;

struct OnNodeRenderEvent {
    NodeEvent* node = nullptr;
    RenderContext* context = nullptr;
};

class NodeEvent : public Node {
public:
    explicit NodeEvent(const std::wstring& name) : Node(name) {}
    ~NodeEvent() override = default;

    void render(RenderContext& context) override;

    Event<OnNodeRenderEvent> onRender;
};
