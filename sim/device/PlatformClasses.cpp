#include "device/PlatformClasses.h"

#include "activator/LAActivator.h"
#include "avfoundation/AVFoundation.h"
#include "foundation/Foundation.h"
#include "uikit/Registry.h"
#include "uikit/UIKit.h"

namespace device {

void registerPlatformClasses() {
    // Each class registers itself on first use; touching them all here means a lookup by name
    // finds the platform's classes from the first instant of a boot, as on a device where the
    // frameworks are loaded before anything runs.
    for (auto classObject : {
             &rt::Object::classObject,
             &NSString::classObject, &NSNumber::classObject, &NSData::classObject, &NSDate::classObject,
             &NSArray::classObject, &NSMutableArray::classObject, &NSDictionary::classObject,
             &NSMutableDictionary::classObject, &NSPredicate::classObject, &NSFileManager::classObject,
             &UIView::classObject, &UIWindow::classObject, &UIScreen::classObject, &UIScrollView::classObject,
             &UIControl::classObject, &UIButton::classObject, &UISlider::classObject,
             &UIImageView::classObject, &UILabel::classObject, &UIImage::classObject, &UIColor::classObject,
             &UIFont::classObject, &UIGestureRecognizer::classObject, &UITapGestureRecognizer::classObject,
             &UILongPressGestureRecognizer::classObject, &UIPanGestureRecognizer::classObject,
             &UIAlertView::classObject, &UIApplication::classObject, &UIDevice::classObject,
             &AVCaptureDevice::classObject, &AVCaptureSession::classObject,
             &LAActivator::classObject, &LAEvent::classObject,
         }) {
        classObject();
    }
    uikit::registerMethods();
}

}  // namespace device
