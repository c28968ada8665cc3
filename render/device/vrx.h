#pragma once
// The whole device layer.
#include "render/device/vrx_buffers.h"
#include "render/device/vrx_device.h"
#include "render/device/vrx_draw.h"
#include "render/device/vrx_records.h"
#include "render/device/vrx_render_target.h"
#include "render/device/vrx_screenshot.h"
#include "render/device/vrx_states.h"
#include "render/device/vrx_texture.h"
