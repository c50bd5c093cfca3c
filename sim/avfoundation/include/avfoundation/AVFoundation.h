#pragma once
// The camera as far as the torch needs it: the default video device, its torch and the lock that
// guards configuring it, and a capture session that can be configured, started and stopped.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <string>

// The media type string of video ("vide"), as AVMediaTypeVideo.
extern const char* const AVMediaTypeVideo;

enum AVCaptureTorchMode : int {
    AVCaptureTorchModeOff = 0,
    AVCaptureTorchModeOn = 1,
    AVCaptureTorchModeAuto = 2,
};

class AVCaptureDevice : public rt::Object {
    RT_OBJECT(AVCaptureDevice, rt::Object)
public:
    AVCaptureDevice() = default;
    AVCaptureDevice(bool hasTorch, AVCaptureTorchMode mode) : hasTorch_(hasTorch), mode_(mode) {}

    // The device's default device for a media type: the video device of this boot for "vide", null
    // for any other type or on a device without a camera. Not retained for the caller.
    static AVCaptureDevice* defaultDeviceWithMediaType(const std::string& mediaType);

    BOOL hasTorch() const { return hasTorch_ ? YES : NO; }
    AVCaptureTorchMode torchMode() const { return mode_; }
    // Whether `isTorchModeSupported:` would answer YES.
    BOOL isTorchModeSupported(AVCaptureTorchMode mode) const;
    // Changes the torch only on a device with a torch, while locked for configuration, to a
    // supported mode; logs "torch.mode" ("on", "off", "auto") when it changes. Anything else is
    // refused (logged "torch.refused" with the reason) and leaves the mode as it was.
    void setTorchMode(AVCaptureTorchMode mode);
    // Always succeeds here; `error` (may be null) is left untouched. Locks nest: each lock needs
    // its unlock.
    BOOL lockForConfiguration(rt::Object** error = nullptr);
    void unlockForConfiguration();
    bool isLockedForConfiguration() const { return locks_ > 0; }

    // The simulator's own switch (another app lit the torch): changes the mode without the lock.
    void forceTorchMode(AVCaptureTorchMode mode);

private:
    bool hasTorch_ = false;
    AVCaptureTorchMode mode_ = AVCaptureTorchModeOff;
    int locks_ = 0;
};

class AVCaptureSession : public rt::Object {
    RT_OBJECT(AVCaptureSession, rt::Object)
public:
    AVCaptureSession() = default;

    // Configuration brackets nest; `commitConfiguration` without a begin is ignored.
    void beginConfiguration();
    void commitConfiguration();
    bool isConfiguring() const { return configuring_ > 0; }
    // Logged "capture.start" / "capture.stop" when the state changes.
    void startRunning();
    void stopRunning();
    BOOL isRunning() const { return running_ ? YES : NO; }

private:
    int configuring_ = 0;
    bool running_ = false;
};

namespace avf {
// Sets this boot's video device: none (hasCamera false) or one with or without a torch in `mode`.
// Dropped when the process resets.
void configureVideoDevice(bool hasCamera, bool hasTorch, AVCaptureTorchMode mode);
}  // namespace avf
