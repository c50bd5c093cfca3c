// The hold-to-light torch: touch-down lights the camera's torch, touch-up (inside or outside the
// button) switches it off. A running capture session is held while the torch is lit.

#include "controller/Release.h"
#include "controller/Tandro.h"
#include "host/Toolkit.h"

void Tandro::flashOn() {
    AVCaptureDevice* camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    // Lit already (by something else, or left lit by a touch that was cancelled) or automatic:
    // leave it to the release to switch off.
    if (!camera || camera->torchMode() != AVCaptureTorchModeOff) return;
    if (!camera->hasTorch()) return;

    rt::Ref<AVCaptureSession> session = rt::make<AVCaptureSession>();
    session->beginConfiguration();
    camera->lockForConfiguration();
    camera->setTorchMode(AVCaptureTorchModeOn);
    camera->unlockForConfiguration();
    session->commitConfiguration();
    session->startRunning();

    // The torch can go off without flashOff (another app took the camera); the session still held
    // from then would never be used again, so it is stopped and given up here.
    if (_flashSession) _flashSession->stopRunning();
    _flashSession = std::move(session);
}

void Tandro::flashOff() {
    AVCaptureDevice* camera = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    if (!camera || !camera->hasTorch()) return;

    // Whoever lit it, releasing the button puts the torch out.
    AVCaptureSession* session = _flashSession.get();
    if (session) session->beginConfiguration();
    camera->lockForConfiguration();
    camera->setTorchMode(AVCaptureTorchModeOff);
    camera->unlockForConfiguration();
    if (session) {
        session->commitConfiguration();
        session->stopRunning();
    }
    tandro::release(_flashSession);
}
