/*
 * Tests the simulated camera and capture session. They check which phone profiles give a video
 * capture device and a torch, and which torch mode a boot's TorchState sets. They also check that
 * torch changes apply only under a nesting configuration lock, with each refused change logged as
 * "torch.refused", and that session start, stop and configuration brackets nest or repeat safely.
 * Every case boots through the shared fixture and reads the camera of the latest boot.
 */
#include "Support.h"

#include "avfoundation/AVFoundation.h"

using springboard_test::phoneOn;

namespace {

class Torch : public springboard_test::SpringBoardTest {
protected:
    // nullopt leaves the profile's torch default. The result is null when the boot has no video
    // device.
    AVCaptureDevice* bootCamera(const char* profile, std::optional<device::TorchState> torch = std::nullopt) {
        device::BootOptions o = phoneOn("6.0");
        o.profile = profile;
        o.torch = torch;
        boot(o);
        return AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    }
};

TEST_F(Torch, EachProfileHasItsCameraAndTheBootsTorchMode) {
    using device::TorchState;
    struct Case {
        const char* profile;
        std::optional<TorchState> torch;
        bool device, hasTorch;
        AVCaptureTorchMode mode;
    };
    // TorchState::None removes the camera entirely. On profiles without a torch, a requested On
    // still reads Off.
    const Case cases[] = {
        {"iPhone 4S", std::nullopt, true, true, AVCaptureTorchModeOff},
        {"iPhone 4", TorchState::On, true, true, AVCaptureTorchModeOn},
        {"iPhone 5", TorchState::Auto, true, true, AVCaptureTorchModeAuto},
        {"iPod touch (5th generation)", TorchState::Off, true, true, AVCaptureTorchModeOff},
        {"iPhone 4S", TorchState::None, false, false, AVCaptureTorchModeOff},
        {"iPhone 3GS", TorchState::On, true, false, AVCaptureTorchModeOff},
        {"iPod touch (4th generation)", std::nullopt, true, false, AVCaptureTorchModeOff},
        {"iPad 2", TorchState::On, true, false, AVCaptureTorchModeOff},
        {"iPad mini", std::nullopt, true, false, AVCaptureTorchModeOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        AVCaptureDevice* camera = bootCamera(c.profile, c.torch);
        // An ASSERT inside the loop ends the whole test at the first profile that disagrees.
        ASSERT_EQ(camera != nullptr, c.device);
        if (!camera) continue;
        EXPECT_EQ(camera->hasTorch(), c.hasTorch ? YES : NO);
        EXPECT_EQ(camera->torchMode(), c.mode);
    }
    // A media type other than video gives no device.
    EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType("soun"), nullptr);
}

TEST_F(Torch, TheModeChangesOnlyWhileLockedForConfiguration) {
    AVCaptureDevice* camera = bootCamera("iPhone 4");
    ASSERT_NE(camera, nullptr);

    // Refused while unlocked, which is the first of three refusals.
    camera->setTorchMode(AVCaptureTorchModeOn);
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);

    // Both locks succeed and nest, so after one unlock the depth is 1.
    EXPECT_EQ(camera->lockForConfiguration(nullptr), YES);
    EXPECT_EQ(camera->lockForConfiguration(nullptr), YES);
    camera->unlockForConfiguration();
    // Locks nest: one lock is still held.
    camera->setTorchMode(AVCaptureTorchModeOn);
    // The first On takes effect and logs "on". The repeat changes nothing and logs nothing. Mode 7
    // is out of range and is refused, the second refusal.
    camera->setTorchMode(AVCaptureTorchModeOn);
    camera->setTorchMode(static_cast<AVCaptureTorchMode>(7));
    camera->unlockForConfiguration();
    // The depth does not go below zero, so the Off below is refused unlocked, the third refusal.
    camera->unlockForConfiguration();  // an extra unlock is harmless
    camera->setTorchMode(AVCaptureTorchModeOff);
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOn);
    EXPECT_FALSE(camera->isLockedForConfiguration());

    EXPECT_EQ(details("torch.mode"), (std::vector<std::string>{"on"}));
    EXPECT_EQ(platform::eventsOfKind("torch.refused").size(), 3u);
}

TEST_F(Torch, ACameraWithoutATorchRefusesEveryMode) {
    // This profile has a camera but no torch.
    AVCaptureDevice* camera = bootCamera("iPad (3rd generation)");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->isTorchModeSupported(AVCaptureTorchModeOn), NO);
    camera->lockForConfiguration();
    camera->setTorchMode(AVCaptureTorchModeOn);
    // Even a forced mode is refused without a torch.
    camera->forceTorchMode(AVCaptureTorchModeOn);
    camera->unlockForConfiguration();
    EXPECT_EQ(camera->torchMode(), AVCaptureTorchModeOff);
    EXPECT_TRUE(platform::eventsOfKind("torch.mode").empty());
}

TEST_F(Torch, ASessionStartsAndStopsOnceAndConfigurationBracketsNest) {
    bootCamera("iPhone 4S");
    auto session = rt::make<AVCaptureSession>();
    // A commit with no matching begin is ignored, so it leaves no negative depth.
    session->commitConfiguration();
    EXPECT_FALSE(session->isConfiguring());
    session->beginConfiguration();
    session->beginConfiguration();
    // Two begins need two commits, and the session stays configuring until the last one.
    session->commitConfiguration();
    EXPECT_TRUE(session->isConfiguring());
    session->commitConfiguration();
    EXPECT_FALSE(session->isConfiguring());

    session->startRunning();
    // Starting twice and stopping twice each log only once.
    session->startRunning();
    EXPECT_EQ(session->isRunning(), YES);
    session->stopRunning();
    session->stopRunning();
    EXPECT_EQ(session->isRunning(), NO);
    EXPECT_EQ(platform::eventsOfKind("capture.start").size(), 1u);
    EXPECT_EQ(platform::eventsOfKind("capture.stop").size(), 1u);
}

TEST_F(Torch, TheDeviceIsNewForEveryBoot) {
    AVCaptureDevice* first = bootCamera("iPhone 4", device::TorchState::On);
    ASSERT_NE(first, nullptr);
    // The second boot asks for no torch state, so reading Off shows the first boot's On did not
    // carry over.
    AVCaptureDevice* second = bootCamera("iPhone 4");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->torchMode(), AVCaptureTorchModeOff);
}

}  // namespace
