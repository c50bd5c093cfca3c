/*
 * Simulates the video capture device and a capture session, keeping the device in a per-boot slot
 * that configureVideoDevice fills and defaultDeviceWithMediaType reads. setTorchMode checks for a
 * torch, then mode support, then the configuration lock, in that order, and logs each refusal or
 * change; forceTorchMode skips the lock for the simulator's own use. The session only counts
 * configuration brackets and logs start and stop transitions.
 */
#include "avfoundation/AVFoundation.h"

#include "platform/EventLog.h"
#include "platform/Process.h"

const char* const AVMediaTypeVideo = "vide";

namespace {

// Values cast from outside the enum fall through the switch to "invalid".
const char* modeName(AVCaptureTorchMode mode) {
    switch (mode) {
        case AVCaptureTorchModeOff: return "off";
        case AVCaptureTorchModeOn: return "on";
        case AVCaptureTorchModeAuto: return "auto";
    }
    return "invalid";
}

platform::PerBoot<rt::Ref<AVCaptureDevice>> videoDevice;

}  // namespace

namespace avf {
// A torchless device always starts with its torch off, whatever mode was asked for.
void configureVideoDevice(bool hasCamera, bool hasTorch, AVCaptureTorchMode mode) {
    *videoDevice = hasCamera ? rt::make<AVCaptureDevice>(hasTorch, hasTorch ? mode : AVCaptureTorchModeOff)
                              : nullptr;
}
}  // namespace avf

AVCaptureDevice* AVCaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
    // Compares string contents, so only an exact "vide" string matches.
    if (mediaType != AVMediaTypeVideo) return nullptr;
    return videoDevice->get();
}

BOOL AVCaptureDevice::isTorchModeSupported(AVCaptureTorchMode mode) const {
    if (!hasTorch_) return mode == AVCaptureTorchModeOff ? YES : NO;
    return (mode == AVCaptureTorchModeOff || mode == AVCaptureTorchModeOn || mode == AVCaptureTorchModeAuto) ? YES : NO;
}

void AVCaptureDevice::setTorchMode(AVCaptureTorchMode mode) {
    // The real framework raises here; a log entry keeps the misuse visible without ending the run.
    if (!hasTorch_) {
        platform::logEvent("torch.refused", std::string("no torch (") + modeName(mode) + ")");
        return;
    }
    if (!isTorchModeSupported(mode)) {
        // Reached only on a device with a torch, so only values outside the enum land here; they
        // are logged by number because modeName has no name for them.
        platform::logEvent("torch.refused", std::string("unsupported mode ") + std::to_string(static_cast<int>(mode)));
        return;
    }
    if (locks_ == 0) {
        platform::logEvent("torch.refused", std::string("not locked for configuration (") + modeName(mode) + ")");
        return;
    }
    if (mode == mode_) return;
    mode_ = mode;
    platform::logEvent("torch.mode", modeName(mode));
}

BOOL AVCaptureDevice::lockForConfiguration(rt::Object** /*error*/) {
    ++locks_;
    return YES;
}

void AVCaptureDevice::unlockForConfiguration() {
    if (locks_ > 0) --locks_;
}

void AVCaptureDevice::forceTorchMode(AVCaptureTorchMode mode) {
    if (!hasTorch_ || mode == mode_) return;
    mode_ = mode;
    platform::logEvent("torch.mode", modeName(mode));
}

void AVCaptureSession::beginConfiguration() { ++configuring_; }

void AVCaptureSession::commitConfiguration() {
    if (configuring_ > 0) --configuring_;
}

void AVCaptureSession::startRunning() {
    if (running_) return;
    running_ = true;
    platform::logEvent("capture.start", "");
}

void AVCaptureSession::stopRunning() {
    if (!running_) return;
    running_ = false;
    platform::logEvent("capture.stop", "");
}
