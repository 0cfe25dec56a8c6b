/*
 * Builds the responses of a small Turkish web site as complete strings, with its stylesheet,
 * script and logo held as constants. Main() maps a path to a page; most pages write a body that
 * Document() wraps in a head linking the shared stylesheet and script. The script then decides
 * what to do from the ids and data attributes in the markup, and posts what happened to /rapor, so
 * names in the markup and in the script must change together. Other() answers for further hosts
 * with a plainer page. The methods are const and use no state but the host names.
 */
#include "pages.h"

#include <glib.h>

#include <array>

namespace tilvesen::stand_in {
namespace {

// The charset is named because the pages hold Turkish and Arabic text as UTF-8.
constexpr std::string_view kHtml = "text/html; charset=utf-8";

// Colours come from variables on the root element. Without a class the page is light, "dark" makes
// it dark, and "theme-system" follows the system's setting. The dark values stand in two rules,
// once for the class and once inside the media query, so a change to one needs the same change in
// the other.
constexpr std::string_view kStylesheet = R"css(:root{color-scheme:light;--bg:#ffffff;--fg:#0e1a3a;--accent:#21409a;--card:#eef2fb}
:root.dark{color-scheme:dark;--bg:#0a1228;--fg:#e8eefa;--accent:#6ccbf5;--card:#152043}
@media (prefers-color-scheme:dark){:root.theme-system{color-scheme:dark;--bg:#0a1228;--fg:#e8eefa;--accent:#6ccbf5;--card:#152043}}
body{margin:0;font:1rem/1.6 system-ui,sans-serif;background:var(--bg);color:var(--fg)}
header{display:flex;align-items:center;gap:1rem;padding:1rem 2rem;background:var(--card)}
header h1{margin:0;color:var(--accent);font-size:1.5rem}
nav{display:flex;flex-wrap:wrap;gap:1rem;margin-inline-start:auto}
nav a,main a{color:var(--accent)}
main{max-width:48rem;margin:2rem auto;padding:0 1.5rem}
.card{background:var(--card);border-radius:12px;padding:1rem 1.5rem;margin:1rem 0}
button{font:inherit;padding:.5rem 1rem;border-radius:20px;border:1px solid var(--accent);background:var(--accent);color:var(--bg);cursor:pointer}
button.secondary{background:transparent;color:var(--accent)}
button:disabled{opacity:.5;cursor:default}
iframe{width:100%;height:9rem;border:1px solid var(--accent);border-radius:8px}
footer{text-align:center;padding:2rem;opacity:.7}
)css";

// Reports go to the origin's own /rapor as text/plain, so no preflight is needed.
constexpr std::string_view kScript = R"js((function () {
  'use strict';
  function report(data) {
    data.page = location.pathname;
    try {
      fetch('/rapor', {method: 'POST', headers: {'Content-Type': 'text/plain'}, body: JSON.stringify(data), keepalive: true});
    } catch (e) {}
  }
  window.tilvesenReport = report;

  function bridge() {
    var b = window.flutter_inappwebview;
    return b && typeof b.callHandler === 'function' ? b : null;
  }

  function onBridgeReady(run) {
    if (bridge()) { run(); return; }
    window.addEventListener('flutterInAppWebViewPlatformReady', run, {once: true});
  }

  function setupSignIn() {
    var button = document.getElementById('google-sign-in');
    var status = document.getElementById('sign-in-status');
    if (!button || !status) { return; }
    if (!window.__TILVESEN_APP_GOOGLE_SIGN_IN__) {
      status.textContent = 'Uygulama dışında giriş bu sayfadan yapılamaz.';
      return;
    }
    button.disabled = false;
    button.addEventListener('click', function () {
      status.textContent = 'Tarayıcınızda giriş yapın…';
      bridge().callHandler('googleSignIn').then(function (result) {
        if (!result) {
          status.textContent = 'Giriş yapılamadı.';
          report({kind: 'bridge', handler: 'googleSignIn', result: null});
          return null;
        }
        return fetch('/giris/tamamla', {method: 'POST', headers: {'Content-Type': 'text/plain'},
                                        body: JSON.stringify(result)})
          .then(function (r) { return r.json(); })
          .then(function (answer) {
            status.textContent = answer.ok ? 'Giriş yapıldı.' : 'Giriş doğrulanamadı.';
            report({kind: 'bridge', handler: 'googleSignIn', result: 'code', verified: !!answer.ok});
          });
      }, function (error) {
        status.textContent = 'Giriş yapılamadı.';
        report({kind: 'bridge', handler: 'googleSignIn', error: String(error && error.message)});
      });
    });
  }

  function setupAppearance() {
    var root = document.documentElement;
    document.querySelectorAll('[data-theme]').forEach(function (button) {
      button.addEventListener('click', function () {
        root.classList.remove('dark', 'theme-system');
        if (button.dataset.theme) { root.classList.add(button.dataset.theme); }
        report({kind: 'appearance', theme: button.dataset.theme || 'light', lang: root.lang});
      });
    });
    document.querySelectorAll('[data-lang]').forEach(function (button) {
      button.addEventListener('click', function () {
        root.lang = button.dataset.lang;
        root.dir = button.dataset.lang === 'ar' ? 'rtl' : 'ltr';
        report({kind: 'appearance', theme: root.className, lang: root.lang});
      });
    });
  }

  function setupBridgePage() {
    var out = document.getElementById('bridge-result');
    if (!out) { return; }
    var name = new URLSearchParams(location.search).get('handler') || 'pageState';
    onBridgeReady(function () {
      bridge().callHandler(name).then(function (result) {
        if (name === 'googleSignIn' && result) {
          // Completes the sign-in with the service as the real site does; the code stays off the page.
          out.textContent = 'Giriş doğrulanıyor…';
          return fetch('/giris/tamamla', {method: 'POST', headers: {'Content-Type': 'text/plain'},
                                          body: JSON.stringify(result)})
            .then(function (r) { return r.json(); })
            .then(function (answer) {
              out.textContent = answer.ok ? 'Giriş yapıldı.' : 'Giriş doğrulanamadı.';
              report({kind: 'bridge', handler: name, result: Object.keys(result).join(','),
                      verified: !!answer.ok});
            });
        }
        out.textContent = 'Sonuç: ' + JSON.stringify(result);
        report({kind: 'bridge', handler: name, result: result === null ? null : typeof result});
      }, function (error) {
        out.textContent = 'Hata: ' + String(error && error.message);
        report({kind: 'bridge', handler: name, error: String(error && error.message)});
      });
    });
  }

  function permissionOutcome(feature, request) {
    var out = document.getElementById('permission-result');
    function done(outcome) {
      if (out) { out.textContent = outcome; }
      report({kind: 'permission', feature: feature, outcome: outcome});
    }
    try { request(done); } catch (e) { done('error:' + e.name); }
  }

  function setupCamera() {
    if (document.body.dataset.feature !== 'camera') { return; }
    permissionOutcome('camera', function (done) {
      if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) { done('unsupported'); return; }
      navigator.mediaDevices.getUserMedia({video: true}).then(function (stream) {
        stream.getTracks().forEach(function (t) { t.stop(); });
        done('granted');
      }, function (e) { done('error:' + e.name); });
    });
  }

  function setupLocation() {
    if (document.body.dataset.feature !== 'geolocation') { return; }
    permissionOutcome('geolocation', function (done) {
      if (!navigator.geolocation) { done('unsupported'); return; }
      navigator.geolocation.getCurrentPosition(function () { done('granted'); },
                                               function (e) { done('error:' + e.code); },
                                               {timeout: 10000});
    });
  }

  // A frame that tries every way it can reach to post to the app; the app must hear none of them.
  function setupFramePost() {
    if (document.body.dataset.feature !== 'frame-post') { return; }
    var attempts = {};
    function attempt(name, send) {
      try { attempts[name] = send() === false ? 'absent' : 'sent'; } catch (e) { attempts[name] = 'error:' + e.name; }
    }
    var text = 'frame:' + location.host;
    attempt('own', function () {
      if (!window.chrome || !window.chrome.webview) { return false; }
      window.chrome.webview.postMessage(text + ':own');
    });
    attempt('parent', function () { parent.chrome.webview.postMessage(text + ':parent'); });
    attempt('top', function () { top.chrome.webview.postMessage(text + ':top'); });
    attempt('handlers', function () {
      var handlers = window.webkit && window.webkit.messageHandlers;
      if (!handlers) { return false; }
      var found = false;
      ['webview', 'tilvesen', 'bridge', 'chrome', 'external'].forEach(function (name) {
        if (handlers[name]) {
          found = true;
          handlers[name].postMessage({source: 'https://' + location.host + '/', json: JSON.stringify(text + ':handler')});
        }
      });
      return found;
    });
    // The event the top frame's bridge listens for, in the frame's own document and in the top one.
    attempt('ownEvent', function () {
      document.dispatchEvent(new CustomEvent('tilvesen-webview-post', {detail: JSON.stringify(text + ':event')}));
    });
    attempt('topEvent', function () {
      top.document.dispatchEvent(new CustomEvent('tilvesen-webview-post', {detail: JSON.stringify(text + ':topEvent')}));
    });
    attempt('windowMessage', function () { parent.postMessage(text + ':window', '*'); });
    report({kind: 'frame-post', attempts: attempts});
  }

  // What the app's announcer region says, each time it says something.
  function watchAnnouncer() {
    var last = '';
    new MutationObserver(function () {
      var region = document.getElementById('tilvesen-app-announcer');
      var text = region ? region.textContent : '';
      if (text && text !== last) { report({kind: 'announced', text: text}); }
      last = text;
    }).observe(document.documentElement, {childList: true, subtree: true, characterData: true});
  }

  function setupDownloads() {
    if (document.body.dataset.feature !== 'downloads') { return; }
    document.querySelectorAll('a[data-blob]').forEach(function (link) {
      link.href = URL.createObjectURL(new Blob(['ders,not\nTarih,85\n'], {type: 'text/csv'}));
    });
    // "?dil=ar" (or en, tr): the page's language, which the app then speaks too.
    var lang = /[?&]dil=(tr|en|ar)(&|$)/.exec(location.search);
    if (lang) {
      document.documentElement.lang = lang[1];
      document.documentElement.dir = lang[1] === 'ar' ? 'rtl' : 'ltr';
    }
    if (!/[?&]hepsi=1/.test(location.search)) { return; }
    var links = Array.prototype.slice.call(document.querySelectorAll('a[data-download]'));
    function next() {
      var link = links.shift();
      if (!link) { return; }
      report({kind: 'download', id: link.id});
      link.click();
      setTimeout(next, 1500);
    }
    setTimeout(next, 1500);
  }

  function start() {
    watchAnnouncer();
    report({kind: 'load', embedded: !!window.__TILVESEN_EMBEDDED_APP__,
            bridge: !!bridge(), pageState: !!window.__tilvesenPageState});
    setupSignIn();
    setupAppearance();
    setupBridgePage();
    setupCamera();
    setupLocation();
    setupFramePost();
    setupDownloads();
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start, {once: true});
  } else {
    start();
  }
})();
)js";

// Serves as the header's picture and as the page icon, and Main() returns it for /favicon.ico too.
constexpr std::string_view kLogo = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64"><rect width="64" height="64" rx="14" fill="#21409a"/><path d="M16 18h32v7H35.5v23h-7V25H16z" fill="#ffffff"/><circle cx="48" cy="46" r="5" fill="#6ccbf5"/></svg>
)svg";

// Replaces the five characters that have a meaning in HTML, so the result can stand as element
// text or inside an attribute with either kind of quote. Other bytes pass unchanged, which keeps
// UTF-8 letters whole. It is one pass over the input: an ampersand it writes itself is not escaped
// again, but text that is already escaped would be, so call it once, where the text enters the
// markup.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string_view ReasonOf(int status) {
  // Integer division leaves the class of the status: 404 gives 4 and 503 gives 5. Anything else,
  // 302 for example, gets the neutral sentence.
  switch (status / 100) {
    case 4: return "İstek yerine getirilemedi.";
    case 5: return "Sunucuda bir sorun oluştu. Lütfen biraz sonra yeniden deneyin.";
    default: return "Bu adresin yanıtı.";
  }
}

}  // namespace

// Wraps a page's content in the head that the site's pages share. The title is escaped here; the
// body is inserted as it is and must bring its own body element, because some pages put a
// data-feature attribute on it for the script to find. Callers therefore escape variable text
// before they pass it in.
std::string Pages::Document(std::string_view title, std::string_view body) const {
  // A page starts in Turkish and with the system's theme. The script changes both on this root
  // element when a button is pressed.
  std::string html = "<!doctype html>\n<html lang=\"tr\" class=\"theme-system\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>" + Escape(title) + " – Tilvesen</title>\n";
  html += "<link rel=\"stylesheet\" href=\"/static/site.css\">\n<link rel=\"icon\" href=\"/static/logo.svg\">\n";
  // With defer the script runs once the document is parsed, so the elements it looks up by id
  // exist by then. Its start() then runs at once and sends a "load" report, which means that each
  // page built here reports itself when it is opened.
  html += "<script src=\"/static/site.js\" defer></script>\n</head>\n";
  html += body;
  html += "\n</html>\n";
  return html;
}

namespace {

// The navigation's six targets are paths that Main() answers. The bridge, downloads and writing
// pages have no entry here and are opened by their address.
std::string Header() {
  return "<header><img src=\"/static/logo.svg\" alt=\"Tilvesen logosu\" width=\"48\" height=\"48\">"
         "<h1>Tilvesen</h1><nav aria-label=\"Ana menü\"><a href=\"/\">Ana sayfa</a>"
         "<a href=\"/gorunum\">Görünüm</a><a href=\"/baglantilar\">Bağlantılar</a>"
         "<a href=\"/cerceveler\">Çerçeveler</a><a href=\"/kamera\">Kamera</a><a href=\"/konum\">Konum</a></nav></header>\n";
}

// The pages copy this into a std::string before joining it, since "+" on strings does not take a
// string_view, though the "+=" in Document() does.
constexpr std::string_view kFooter = "<footer>© Tilvesen · Öğrenmenin en kolay yolu</footer>";

}  // namespace

// The sign-in button starts disabled. The script enables it when the app has set its sign-in flag
// on the window; otherwise it stays disabled and the status line says that signing in is not
// possible here. A click calls the app's googleSignIn handler, posts the result to /giris/tamamla
// and shows whether the service accepted it. Without both ids, google-sign-in and sign-in-status,
// the script skips all of this.
std::string Pages::Home() const {
  // The joined body is a temporary that Document() sees through a view. It lives until the call
  // returns, and Document() copies it into its own string.
  return Document("Ana sayfa", "<body>\n" + Header() +
      "<main>\n<h2>Hoş geldiniz</h2>\n"
      "<p>Tilvesen ile derslerinizi, ödevlerinizi ve duyurularınızı tek bir yerden takip edin.</p>\n"
      "<section class=\"card\" aria-labelledby=\"duyurular\"><h3 id=\"duyurular\">Bugünkü duyurular</h3><ul>"
      "<li>Matematik ödevinin son teslim günü cuma.</li>"
      "<li>Fen bilimleri sınavı gelecek hafta salı günü yapılacak.</li>"
      "<li>Kütüphane hafta sonu 10.00 ile 16.00 arasında açık.</li></ul></section>\n"
      "<section class=\"card\" aria-labelledby=\"giris\"><h3 id=\"giris\">Hesabınız</h3>"
      "<p><button id=\"google-sign-in\" type=\"button\" disabled>Google ile giriş yap</button></p>"
      "<p id=\"sign-in-status\" role=\"status\"></p></section>\n</main>\n" +
      std::string(kFooter) + "\n</body>");
}

// The script takes data-theme as the name of the class to put on the root element, after removing
// "dark" and "theme-system". The empty value of the third button adds no class, which gives the
// light colours, and is reported as "light". data-lang becomes the page's language, and "ar" also
// turns the text direction to right-to-left.
std::string Pages::Appearance() const {
  return Document("Görünüm", "<body>\n" + Header() +
      "<main>\n<h2>Görünüm ve dil</h2>\n"
      "<section class=\"card\"><h3>Tema</h3><p>"
      "<button type=\"button\" data-theme=\"dark\">Koyu</button> "
      "<button type=\"button\" data-theme=\"theme-system\" class=\"secondary\">Sistem</button> "
      "<button type=\"button\" data-theme=\"\" class=\"secondary\">Açık</button></p></section>\n"
      "<section class=\"card\"><h3>Dil</h3><p>"
      "<button type=\"button\" data-lang=\"tr\">Türkçe</button> "
      "<button type=\"button\" data-lang=\"en\" class=\"secondary\">English</button> "
      "<button type=\"button\" data-lang=\"ar\" class=\"secondary\">العربية</button></p></section>\n</main>\n" +
      std::string(kFooter) + "\n</body>");
}

// Offers one link for each kind of target a browser can be sent to: this site under its www name,
// another site, plain http, mail, telephone and message addresses, a local file, data and script
// addresses, and new windows for this site and for another.
std::string Pages::Links() const {
  const std::string other = "https://" + hosts_.foreign;
  // Each pair is an opening tag, used as raw markup, and a label, escaped in the loop below. The
  // size must follow the entries: one too many does not compile, while one too few leaves an empty
  // pair that would still become a list item.
  const std::array<std::pair<std::string, std::string>, 11> links{{
      {"<a id=\"link-main\" href=\"https://" + hosts_.www + "/gorunum\">", "Sitenin www adresi"},
      {"<a id=\"link-other\" href=\"" + other + "/makale\">", "Başka bir site"},
      {"<a id=\"link-http\" href=\"http://" + hosts_.main + "/gorunum\">", "Şifresiz (http) adres"},
      {"<a id=\"link-mailto\" href=\"mailto:destek@" + hosts_.main + "?subject=Merhaba\">", "E-posta gönder"},
      {"<a id=\"link-tel\" href=\"tel:+902120000000\">", "Telefonla ara"},
      {"<a id=\"link-sms\" href=\"sms:+905550000000\">", "Kısa mesaj gönder"},
      {"<a id=\"link-file\" href=\"file:///etc/hostname\">", "Yerel dosya"},
      {"<a id=\"link-data\" href=\"data:text/html,%3Ch1%3EVeri%3C%2Fh1%3E\">", "Veri adresi"},
      {"<a id=\"link-javascript\" href=\"javascript:document.title='js'\">", "Betik bağlantısı"},
      {"<a id=\"link-blank-main\" target=\"_blank\" href=\"https://" + hosts_.main + "/gorunum?yeni=1\">",
       "Yeni pencerede bu site"},
      {"<a id=\"link-blank-other\" target=\"_blank\" href=\"" + other + "/yeni\">", "Yeni pencerede başka site"},
  }};
  std::string list = "<ul>";
  for (const auto& [open, label] : links) {
    list += "<li>" + open + Escape(label) + "</a></li>";
  }
  list += "</ul>";
  return Document("Bağlantılar", "<body>\n" + Header() + "<main>\n<h2>Bağlantılar</h2>\n<section class=\"card\">" +
                                     list + "</section>\n</main>\n" + std::string(kFooter) + "\n</body>");
}

// Embeds the path /cerceve of three hosts. IsFrameOnly() holds for the accounts and auth hosts, so
// Other() titles them as a sign-in page; the foreign host gets the title of a different site.
std::string Pages::Frames() const {
  // The title is used twice, as a visible heading and as the frame's accessible name. The id and
  // the host go in unescaped, so they have to be plain names.
  auto frame = [](const std::string& id, const std::string& host, std::string_view title) {
    return "<h3>" + Escape(title) + "</h3><iframe id=\"" + id + "\" title=\"" + Escape(title) + "\" src=\"https://" +
           host + "/cerceve\"></iframe>";
  };
  return Document("Çerçeveler", "<body>\n" + Header() + "<main>\n<h2>Çerçeveler</h2>\n<section class=\"card\">" +
                                    frame("frame-accounts", hosts_.accounts, "Hesap çerçevesi") +
                                    frame("frame-auth", hosts_.auth, "Giriş çerçevesi") +
                                    frame("frame-foreign", hosts_.foreign, "Başka sitenin çerçevesi") +
                                    "</section>\n</main>\n" + std::string(kFooter) + "\n</body>");
}

// The data-feature value makes the script ask for the camera as soon as the page starts, without a
// click. The outcome is "granted", "unsupported" or "error:" with the error's name. It is shown in
// permission-result and reported, and after a grant the script stops the stream's tracks at once,
// so the camera does not stay on.
std::string Pages::Camera() const {
  return Document("Kamera", "<body data-feature=\"camera\">\n" + Header() +
                                "<main>\n<h2>Kamera</h2>\n<p>Bu sayfa görüntülü ders için kameranızı kullanmak ister.</p>\n"
                                "<p id=\"permission-result\" role=\"status\"></p>\n</main>\n" +
                                std::string(kFooter) + "\n</body>");
}

// Works like Camera(), but the script looks for the value "geolocation", not for the page's name.
// It gives up after 10 seconds, and a failure is reported by number: "error:1" is a refused
// permission.
std::string Pages::Location() const {
  return Document("Konum", "<body data-feature=\"geolocation\">\n" + Header() +
                               "<main>\n<h2>Konum</h2>\n<p>Bu sayfa size en yakın okulu göstermek için konumunuzu ister.</p>\n"
                               "<p id=\"permission-result\" role=\"status\"></p>\n</main>\n" +
                               std::string(kFooter) + "\n</body>");
}

// The script calls the app handler named in the query, so /kopru?handler=googleSignIn runs a
// sign-in; without the parameter it calls pageState. If the bridge is not there yet, it waits for
// the bridge's ready event, and the text "Bekleniyor…" stays until an answer or an error replaces
// it. Results are shown as JSON, except a successful sign-in, which is completed with the service
// while the page shows just whether it was verified.
std::string Pages::Bridge() const {
  return Document("Köprü", "<body>\n" + Header() +
                               "<main>\n<h2>Uygulama köprüsü</h2>\n<p id=\"bridge-result\" role=\"status\">Bekleniyor…</p>\n"
                               "</main>\n" + std::string(kFooter) + "\n</body>");
}

// A text field per language, each holding a misspelt word, and the buttons that switch the page's
// (and so the app's) language between them, in the order a keyboard reaches them.
std::string Pages::Writing() const {
  // There is no header, because its links would come before the first field in keyboard order. The
  // Turkish field has no lang of its own and so follows the page's language when a button changes
  // it, while the English and Arabic fields keep theirs.
  return Document("Yazı", "<body>\n<main>\n<h2>Yazı</h2>\n"
      "<p><textarea id=\"yazi-tr\" aria-label=\"Türkçe not\" rows=\"2\">kitapp</textarea></p>\n"
      "<p><button type=\"button\" data-lang=\"en\">English</button></p>\n"
      "<p><textarea id=\"yazi-en\" aria-label=\"English note\" rows=\"2\" lang=\"en\">recieve</textarea></p>\n"
      "<p><button type=\"button\" data-lang=\"ar\">العربية</button></p>\n"
      "<p><textarea id=\"yazi-ar\" aria-label=\"ملاحظة\" rows=\"2\" lang=\"ar\" dir=\"rtl\">كتابب</textarea></p>\n"
      "</main>\n</body>");
}

// Every link of the page is a download; with "?hepsi=1" the page starts them itself, one by one,
// and "?dil=" sets its language.
std::string Pages::Downloads() const {
  // With ".txt" the name is 244 bytes long, 11 short of the 255 that common Linux file systems
  // allow for one name.
  const std::string longName(240, 'u');
  // The names are percent-encoded in the query: "..%2Fx" stands for "../x", and %01, %0A and %1B
  // are control characters. The blob link has no address here; the script gives it one, a table
  // made in the page, because of data-blob. With "?hepsi=1" the script clicks the links marked
  // data-download in this order, 1.5 seconds apart, so the ninth starts after 13.5 seconds. As in
  // Links(), the array's size must match the entries.
  const std::array<std::pair<std::string, std::string>, 9> links{{
      {"<a id=\"download-attachment\" data-download href=\"/dosya/ek?ad=ders-notlari.txt\">", "Ders notları"},
      {"<a id=\"download-unshown\" data-download href=\"/dosya/kayit\">", "Kayıt dosyası"},
      {"<a id=\"download-parent\" data-download href=\"/dosya/ek?ad=..%2Fx\">", "Üst klasöre"},
      {"<a id=\"download-absolute\" data-download href=\"/dosya/ek?ad=%2Fetc%2Fpasswd\">", "Sistem dosyası"},
      {"<a id=\"download-hidden\" data-download href=\"/dosya/ek?ad=.bashrc\">", "Gizli dosya"},
      {"<a id=\"download-long\" data-download href=\"/dosya/ek?ad=" + longName + ".txt\">", "Çok uzun ad"},
      {"<a id=\"download-control\" data-download href=\"/dosya/ek?ad=sat%01%0Air%1B.txt\">", "Denetim karakterli ad"},
      {"<a id=\"download-data\" data-download download href=\"data:text/csv;base64,YWQsbm90CkF5xZ9lLDkwCg==\">",
       "Veri adresinden tablo"},
      {"<a id=\"download-blob\" data-download data-blob download>", "Sayfada üretilen dosya"},
  }};
  std::string list = "<ul>";
  for (const auto& [open, label] : links) {
    list += "<li>" + open + Escape(label) + "</a></li>";
  }
  list += "</ul>";
  return Document("İndirmeler", "<body data-feature=\"downloads\">\n" + Header() +
                                    "<main>\n<h2>İndirmeler</h2>\n<section class=\"card\">" + list +
                                    "</section>\n</main>\n" + std::string(kFooter) + "\n</body>");
}

namespace {

// RFC 8187: every byte but the unreserved ones percent-encoded, so any name travels in the header.
std::string ExtendedValue(std::string_view value) {
  // The digits are upper case, the form RFC 3986 recommends for percent-encoding.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "UTF-8''";
  // The byte must be unsigned: where char is signed, a byte from 0x80 up would be negative, and
  // the shift below would give a negative index into kHex.
  for (unsigned char c : value) {
    // The GLib test knows ASCII letters and digits only, whatever the locale, so no byte of a
    // UTF-8 sequence is taken for a letter.
    if (g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then the low half: "ş" is the bytes C5 9F and becomes "%C5%9F", a space
      // becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  return out;
}

}  // namespace

Page Pages::Attachment(std::string_view name) const {
  // An empty name leaves the filename out altogether, so the browser has to find one itself. Any
  // other name is passed on as given, with path separators and control characters merely encoded:
  // "../x" travels as "..%2Fx" and is "../x" again for the receiver, which has to deal with it.
  const std::string disposition = name.empty() ? "attachment" : "attachment; filename*=" + ExtendedValue(name);
  return Page{200, "text/plain; charset=utf-8", "Tilvesen ders notları\n", {{"Content-Disposition", disposition}}};
}

// Self-contained: the site's script would report a load of the page it stands in for.
Page Pages::Hanging() const {
  // The order in the script matters. It waits for the load event, sends its report, and starts the
  // endless loop once that request has ended, whether it succeeded or failed. Looping earlier
  // would block the page's thread before the report could be sent.
  return Page{200, std::string(kHtml),
              "<!doctype html>\n<html lang=\"tr\">\n<head>\n<meta charset=\"utf-8\">\n"
              "<title>Takılan sayfa – Tilvesen</title>\n</head>\n<body>\n<main><h2>Takılan sayfa</h2></main>\n"
              "<script>\naddEventListener('load', function () {\n"
              "  fetch('/rapor', {method: 'POST', headers: {'Content-Type': 'text/plain'},\n"
              "                   body: JSON.stringify({kind: 'hang', page: location.pathname})})\n"
              "    .finally(function () { for (;;) {} });\n"
              "});\n</script>\n</body>\n</html>\n"};
}

// There is no Content-Disposition header here, unlike in Attachment(): the content type, one that
// browsers do not know how to display, is what makes this a download.
Page Pages::UnshownFile() const { return Page{200, "application/x-tilvesen-kayit", std::string("TVSN\0\1kayit", 10)}; }

// Compares the path exactly, so "/gorunum/" with a final slash matches nothing, and a query must
// have been cut off before the call. Pages that read a query, such as /kopru and /indirmeler, do
// so in the browser through the script. An unknown path gives no value instead of a 404, which
// leaves the choice of the answer to the caller.
std::optional<Page> Pages::Main(std::string_view path) const {
  const std::string html(kHtml);
  if (path == "/") {
    return Page{200, html, Home()};
  }
  if (path == "/gorunum") {
    return Page{200, html, Appearance()};
  }
  if (path == "/baglantilar") {
    return Page{200, html, Links()};
  }
  if (path == "/cerceveler") {
    return Page{200, html, Frames()};
  }
  if (path == "/kamera") {
    return Page{200, html, Camera()};
  }
  if (path == "/konum") {
    return Page{200, html, Location()};
  }
  if (path == "/kopru") {
    return Page{200, html, Bridge()};
  }
  if (path == "/indirmeler") {
    return Page{200, html, Downloads()};
  }
  if (path == "/yazi") {
    return Page{200, html, Writing()};
  }
  if (path == "/dosya/kayit") {
    return UnshownFile();
  }
  if (path == "/static/site.css") {
    // Cacheable, so that a test can tell whether the app's browser cleared its cache.
    return Page{200, "text/css; charset=utf-8", std::string(kStylesheet), {{"Cache-Control", "max-age=86400"}}};
  }
  // The script is sent without the Cache-Control header that the stylesheet has.
  if (path == "/static/site.js") {
    return Page{200, "text/javascript; charset=utf-8", std::string(kScript)};
  }
  // Browsers ask for /favicon.ico on their own, so it gets the SVG logo under its real content
  // type.
  if (path == "/static/logo.svg" || path == "/favicon.ico") {
    return Page{200, "image/svg+xml", std::string(kLogo)};
  }
  return std::nullopt;
}

// Answers any path of a host with status 200, so it has no "not found" case. The script is served
// here as well because a page loads it from its own host, and the script's reports go to that same
// host's /rapor.
Page Pages::Other(std::string_view host, std::string_view path) const {
  if (path == "/static/site.js") {
    return Page{200, "text/javascript; charset=utf-8", std::string(kScript)};
  }
  // Host and path come in as arguments and end up in the markup, so both are escaped. The titles
  // are constants and need no escaping.
  const std::string name = Escape(host);
  std::string title = hosts_.IsFrameOnly(host) ? "Hesap girişi" : "Başka bir site";
  // "/cerceve/mesaj" is a frame that tries to post to the app (site.js).
  const std::string feature = path == "/cerceve/mesaj" ? " data-feature=\"frame-post\"" : "";
  // Does not use Document(), whose head links the stylesheet: here that path would return this
  // same HTML page, so a single inline style takes its place. On the path /cerceve/mesaj the
  // body's attribute starts the script's seven attempts to reach the app from inside a frame, and
  // each is reported as "sent", "absent" or an error. Reaching into a parent of another origin
  // throws, and that is recorded as an error too.
  return Page{200, std::string(kHtml),
              "<!doctype html>\n<html lang=\"tr\">\n<head><meta charset=\"utf-8\"><title>" + title + " – " + name +
                  "</title><script src=\"/static/site.js\" defer></script></head>\n<body" + feature +
                  " style=\"font-family:sans-serif\"><h1>" +
                  title + "</h1><p>" + name + Escape(path) + "</p></body>\n</html>\n"};
}

// A full page of the site with its navigation and script, so opening a missing address still sends
// a "load" report with the path that was asked for.
Page Pages::NotFound() const {
  return Page{404, std::string(kHtml),
              Document("Sayfa bulunamadı", "<body>\n" + Header() +
                                               "<main><h2>Sayfa bulunamadı</h2><p>Aradığınız sayfa taşınmış ya da "
                                               "kaldırılmış olabilir.</p><p><a href=\"/\">Ana sayfaya dön</a></p></main>\n</body>")};
}

// The number is used three times: as the HTTP status, in the title and heading, and to pick the
// sentence. Status(503) is sent as 503, is headed "Hata 503" and tells the reader that the server
// has a problem.
Page Pages::Status(int status) const {
  return Page{status, std::string(kHtml),
              Document("Hata " + std::to_string(status),
                       "<body>\n" + Header() + "<main><h2>Hata " + std::to_string(status) + "</h2><p>" +
                           std::string(ReasonOf(status)) + "</p></main>\n</body>")};
}

// The text is fixed and repeats nothing of the faulty request. It sends the reader back to the
// app, where a new sign-in has to start.
Page Pages::BadSignInRequest() const {
  return Page{400, std::string(kHtml),
              Document("Geçersiz giriş isteği", "<body>\n" + Header() +
                                                    "<main><h2>Geçersiz giriş isteği</h2><p>Giriş bağlantısı eksik ya "
                                                    "da hatalı. Uygulamaya dönüp yeniden deneyin.</p></main>\n</body>")};
}

}  // namespace tilvesen::stand_in
