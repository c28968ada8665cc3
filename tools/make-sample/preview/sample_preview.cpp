#include "tools/make-sample/preview/sample_preview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/graphics_settings.h"
#include "core/ini_reader.h"
#include "core/vectors.h"
#include "platform/image/image.h"
#include "platform/window/native_window.h"
#include "render/camera/camera_shadow_mapped.h"
#include "showroom/camera/start_view.h"
#include "render/device/vrx_screenshot.h"
#include "render/device/vrx_texture.h"
#include "render/graphics_manager.h"
#include "render/render_target.h"
#include "render/scene/dw5_io.h"
#include "platform/math/xmath.h"
#include "render/scene/node.h"
#include "render/texture_ref.h"
#include "showroom/mirrors/showroom_mirror_camera.h"
#include "showroom/mirrors/showroom_mirrors.h"
#include "tools/make-sample/preview/paint_pixel.h"
#include "tools/make-sample/sample/car_animations.h"
#include "tools/make-sample/sample/car_model.h"
#include "tools/make-sample/sample/orbit_reach.h"
#include "tools/make-sample/sample/settings_files.h"
#include "tools/make-sample/sample/showroom_studio.h"

namespace sample {
namespace {

namespace fs = std::filesystem;

struct PreviewView {
    std::string name;
    vec3f eye;
    vec3f target;
    float fov;
};

// Metres around the model's origin, which is the car's centre on the ground: the nose points to
// +Z and the left side faces +X; the sample lighting falls on the right side. Every view aims at
// a point above the origin, as the viewer's orbit does, so a car whose origin is off its centre
// shows off-centre here too.
const PreviewView kViews[] = {
    {"front_three_quarter", {4.3f, 1.45f, 5.4f}, {0, 0.55f, 0}, 34},
    {"rear_three_quarter", {-4.6f, 1.7f, -5.0f}, {0, 0.6f, 0}, 34},
    {"side", {-7.6f, 0.85f, 0}, {0, 0.62f, 0}, 32},
    {"high_front", {0, 4.6f, 6.2f}, {0, 0.4f, 0}, 36},
    {"top", {1.2f, 5.0f, 0}, {0, 0.5f, 0}, 45},
    // The highest point of the viewer's orbit, beside the car's left, aimed and zoomed as the
    // orbit has it.
    {"orbit_top", orbit_reach::highestPoint(0), car::steeringWheelCentre(), StartView{}.fov},
};

// The camera transform: rows right, up, back (the camera looks along minus back), position.
mat44f lookFrom(const vec3f& eye, const vec3f& target) {
    const vec3f back = normalizeSafe(eye - target);
    const vec3f right = normalizeSafe(cross(vec3f(0, 1, 0), back));
    const vec3f up = cross(back, right);
    mat44f m;
    m.loadIdentity();
    const vec3f rows[4] = {right, up, back, eye};
    for (int r = 0; r < 4; ++r) {
        m(r, 0) = rows[r].x;
        m(r, 1) = rows[r].y;
        m(r, 2) = rows[r].z;
    }
    return m;
}

// The window, the graphics core and the loaded trees of one preview, released in reverse order.
class PreviewScene {
public:
    PreviewScene(int width, int height) {
        wnd::WindowDesc d;
        d.title = L"sample preview";
        d.width = width;
        d.height = height;
        d.visible = false;
        window = wnd::createWindow(d);
        if (!window) return;
        GraphicsSettings s;
        s.width = width;
        s.height = height;
        s.fullscreen = false;
        s.aaSamples = 4;
        s.windowHandle = window;
        graphics = std::make_unique<GraphicsManager>(s);
        root = std::make_unique<Node>(L"PREVIEW");
        const fs::path showroom = fs::path("content/showroom") / studio::kShowroomName;
        const fs::path car = fs::path("content/cars") / car::kCarName;
        load(showroom / (studio::kShowroomName + ".dw5"));
        carTree = load(car / car::levelsOfDetail().front().file);
        hideMarkers();
        graphics->compile(root.get());
        if (carTree) prepareMirrors(car);
    }
    ~PreviewScene() {
        root.reset();
        for (TextureRef& texture : mirrorTextures) vrxFreeTexture(texture.texture);
        mirrorCamera.reset();
        mirrorTarget.reset();
        graphics.reset();
        wnd::destroyWindow(window);
    }

    bool ready() const { return graphics != nullptr && loaded == 2; }

    BoxExtents carBox() {
        Node::updateWorldMatricesForced(carTree);
        return Node::computeBoundingBox(carTree);
    }

    // The doors at the end of their opening animation, as the viewer has them during a flight.
    void openDoors() {
        for (const car::AnimationFile& file : car::buildAnimations()) {
            if (file.fileName.rfind("car_door_", 0) != 0) continue;
            for (const tzanim::AnimationTrack& track : file.tracks) {
                Node* door = carTree->find(std::wstring(track.name.begin(), track.name.end()), true);
                if (!door || track.keys.empty()) continue;
                const tzanim::AnimationKey& open = track.keys.back();
                xm::matrixFromQuaternion({open.rotation.x, open.rotation.y, open.rotation.z, open.rotation.w},
                                            door->matrix.m);
                door->matrix.m[12] = open.translation.x;
                door->matrix.m[13] = open.translation.y;
                door->matrix.m[14] = open.translation.z;
            }
        }
    }

    bool draw(const PreviewView& view, img::Image& picture) {
        // The sun's cascaded shadows and the glass of the transparent pass, as the viewer draws them.
        CameraShadowMapped camera(L"PREVIEW", graphics.get());
        camera.fov = view.fov;
        camera.farPlane = 200;
        camera.clearColor = vec4f(0.55f, 0.57f, 0.6f, 1);
        camera.matrix = lookFrom(view.eye, view.target);
        graphics->beginFrame();
        Node::updateWorldMatrices(root.get());
        drawMirrors();
        camera.render(root.get(), 0);
        return vrxReadBackBuffer(picture);
    }

private:
    Node* load(const fs::path& path) {
        DW5IO reader(graphics.get());
        Node* tree = reader.load(path.wstring());
        if (!tree) return nullptr;
        loaded += tree->children.empty() ? 0 : 1;
        root->addChild(tree);
        return tree;
    }

    // The rear-view mirrors as the viewer draws them: the mirror camera's picture, taken from the
    // car's mirror position without the car, shown by the glasses that the mirror list names.
    void prepareMirrors(const fs::path& carFolder) {
        mirrorTarget = std::make_unique<RenderTarget>(graphics.get(), RenderTarget::kRgba16F, 512, 128, true, true, 1);
        mirrorCamera = std::make_unique<ShowroomMirrorCamera>(L"MIRROR_CAMERA", graphics.get());
        mirrorCamera->target = mirrorTarget.get();
        mirrorCamera->maxLayer = 0;
        mirrorCamera->fov = 30;
        mirrorCamera->farPlane = 400;
        mirrorCamera->clearColor = vec4f(0.55f, 0.57f, 0.6f, 1);
        mirrorPosition = INIReader((carFolder / "data/car.ini").wstring()).getVec3f(L"GRAPHICS", L"MIRROR_POSITION");
        ShowroomMirrors::convertMeshes(carFolder.wstring(), carTree, *mirrorTarget, graphics.get(), mirrorTextures);
    }

    void drawMirrors() {
        if (mirrorTextures.empty()) return;
        graphics->setRenderTarget(mirrorTarget.get());
        graphics->setViewport(0, 0, mirrorTarget->width, mirrorTarget->height);
        mirrorCamera->matrix = carTree->matrix;
        mirrorCamera->matrix.setTranslation(mirrorPosition);
        carTree->setActive(false);
        mirrorCamera->render(root.get(), 0);
        carTree->setActive(true);
        graphics->setRenderTarget(nullptr);
    }

    // The pit and start markers only tell the viewer where the car stands; it never shows them.
    void hideMarkers() {
        std::vector<Node*> markers;
        root->findAllWithPrefix(L"VQ_", markers);
        for (Node* marker : markers) marker->setActive(false);
    }

    WindowHandle window = nullptr;
    std::unique_ptr<GraphicsManager> graphics;
    std::unique_ptr<Node> root;
    Node* carTree = nullptr;  // owned by root
    int loaded = 0;
    std::unique_ptr<RenderTarget> mirrorTarget;
    std::unique_ptr<ShowroomMirrorCamera> mirrorCamera;
    std::vector<TextureRef> mirrorTextures;  // borrow the target's view; freed after the meshes
    vec3f mirrorPosition;
};

// The car's box corners through the view's camera: the rectangle they cover on the screen.
CarFraming frameBox(const PreviewView& view, const BoxExtents& box, float aspect) {
    const mat44f m = lookFrom(view.eye, view.target);
    const vec3f right(m(0, 0), m(0, 1), m(0, 2)), up(m(1, 0), m(1, 1), m(1, 2)), back(m(2, 0), m(2, 1), m(2, 2));
    const float t = std::tan(view.fov * 0.5f * 3.14159265f / 180.0f);
    float left = 1, rightEdge = -1, top = -1, bottom = 1;
    for (int i = 0; i < 8; ++i) {
        const vec3f corner((i & 1) ? box.maxX : box.minX, (i & 2) ? box.maxY : box.minY, (i & 4) ? box.maxZ : box.minZ);
        const vec3f d = corner - view.eye;
        const float depth = -dot(d, back);
        if (depth <= 0) continue;
        const float x = dot(d, right) / (depth * t * aspect), y = dot(d, up) / (depth * t);
        left = std::min(left, x), rightEdge = std::max(rightEdge, x);
        bottom = std::min(bottom, y), top = std::max(top, y);
    }
    CarFraming f;
    f.view = view.name;
    f.centreX = 0.5f + (left + rightEdge) * 0.25f;
    f.centreY = 0.5f - (top + bottom) * 0.25f;
    f.width = (rightEdge - left) * 0.5f;
    f.height = (top - bottom) * 0.5f;
    return f;
}

}  // namespace

bool isCentred(const CarFraming& framing, float tolerance) {
    return std::fabs(framing.centreX - 0.5f) <= tolerance && std::fabs(framing.centreY - 0.5f) <= tolerance;
}

namespace {

// The flight views: every point of both cockpit paths between the outermost one and the eye,
// looking at the steering wheel as the viewer's flight does.
std::vector<PreviewView> flightViews() {
    std::vector<PreviewView> views;
    for (bool left : {true, false}) {
        const std::vector<vec3f> path = car::cockpitPath(left);
        for (size_t k = 1; k + 1 < path.size(); ++k)
            views.push_back({std::string("cockpit_") + (left ? "left_" : "right_") + std::to_string(k), path[k],
                             car::steeringWheelCentre(), 45});
    }
    return views;
}

float paintFraction(const img::Image& picture) {
    const img::Subresource& top = picture.subresources.front();
    size_t paint = 0;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) paint += isPaintPixel(&top.data[y * top.rowPitch + x * 4]) ? 1 : 0;
    return float(paint) / float(picture.width * picture.height);
}

}  // namespace

PreviewResult renderPreview(const fs::path& outFolder, int width, int height) {
    PreviewResult result;
    std::error_code ec;
    fs::create_directories(outFolder, ec);
    PreviewScene scene(width, height);
    if (!scene.ready()) {
        result.error = "the car or the showroom did not load (run in the working folder)";
        return result;
    }
    const BoxExtents box = scene.carBox();
    auto drawAndSave = [&](const PreviewView& view, img::Image& picture) {
        if (!scene.draw(view, picture)) {
            result.error = "the back buffer could not be read";
            return false;
        }
        // Glass leaves a partial alpha in the back buffer; the picture is opaque.
        std::vector<uint8_t>& pixels = picture.subresources.front().data;
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
        const fs::path file = outFolder / (view.name + ".png");
        std::string error;
        if (!img::saveImageFile(file.wstring(), img::SaveFormat::PNG, picture, &error)) {
            result.error = file.string() + ": " + error;
            return false;
        }
        result.pictures.push_back(file);
        return true;
    };
    for (const PreviewView& view : kViews) {
        result.framing.push_back(frameBox(view, box, float(width) / float(height)));
        img::Image picture;
        if (!drawAndSave(view, picture)) return result;
    }
    scene.openDoors();
    for (const PreviewView& view : flightViews()) {
        img::Image picture;
        if (!drawAndSave(view, picture)) return result;
        result.flights.push_back({view.name, paintFraction(picture)});
    }
    return result;
}

}  // namespace sample
