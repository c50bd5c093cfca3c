// The now-playing art and title, read afresh from SpringBoard at every update; a tap on the art
// opens the playing app; the media controls take touches only on the pane's first page.

#include "controller/Selectors.h"
#include "controller/Tandro.h"
#include "host/SpringBoard.h"
#include "host/Toolkit.h"

namespace {
constexpr const char* kDefaultArtworkPicture = "/Library/Application Support/tandro/Default-NowPlaying.png";
}  // namespace

void Tandro::applyArtworkRule(rt::Object* albumView) {
    rt::Object* artwork = host::valueForKey(host::nowPlayingInfo(), "artworkData");
    // The default picture stands only for missing artwork; data that does not decode shows nothing.
    rt::Ref<UIImage> picture =
        artwork ? UIImage::imageWithData(rt::cast<NSData>(artwork)) : host::imageAtPath(kDefaultArtworkPicture);
    if (auto* view = rt::cast<UIImageView>(albumView)) view->setImage(picture.get());
}

void Tandro::applyTitleRule(rt::Object* label) {
    rt::Object* title = host::valueForKey(host::nowPlayingInfo(), "title");
    if (auto* view = rt::cast<UILabel>(label)) view->setText(host::textOf(title));
}

void Tandro::refreshNowPlaying() {
    if (!isOpen()) return;
    applyArtworkRule(nowPlayingAlbumView());
    applyTitleRule(nowPlayingLabel());
}

void Tandro::launchNowPlayingApp() {
    // Looked up before the dismissal starts; the app comes to the front while the panel slides out.
    rt::Ref<rt::Object> app = host::nowPlayingApp();
    if (!app) return;
    static const rt::Message<BOOL(BOOL)> dismiss(tandro::selector::dismissWithAnimation);
    dismiss(this, YES);
    host::activateApplicationFromSwitcher(app.get());
}

void Tandro::scrollViewDidEndDecelerating(rt::Object* scrollView) {
    auto* pane = rt::cast<UIScrollView>(scrollView);
    CGFloat x = pane ? pane->contentOffset().x : 0;
    // The controls reach into the second page; there they must not catch its touches. A value that
    // is not a number compares false and counts as the first page.
    if (auto* controls = host::asView(_mediaControlsView.get())) controls->setUserInteractionEnabled(x > 0 ? NO : YES);
}
