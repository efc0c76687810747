// The page's part of the web back end, run before the program (--pre-js).
//
// The per-user folder: /user on the runtime's file system is kept in
// IndexedDB (IDBFS). It is read in before the program starts, and written
// through whenever the program asks (after every save: OsSyncFolder,
// OsSyncFile, OsDeleteFile) and when the page is hidden or left
// (visibilitychange, pagehide). Requests while a write is running are
// joined into one more write after it.
//
// Without IndexedDB (a private window that refuses it, a browser setting)
// the folder lives in memory only: the game plays on, and the page is told
// once through Module.vantorStorageLost(reason).
//
// The saved game's pairing value, which the game keeps in its data folder
// (/game/data/icons.vxp), is a link into /user, so it persists with the
// saved game it pairs.
//
// Module.vantorDefaultSettings (names and values, e.g. the score server the
// page came from), when the page sets it, is written as the game's
// settings file (/user/Yolkshaper/config.xml) when there is none yet, so a
// player's own settings are never overwritten.
//
// The pictures with words of the other languages (data/art-LL.vxp) are not
// in the data package: the one of the language the game starts in (the
// options screen's choice in config.xml, else navigator.language) is
// fetched from lang/ beside the page before the program starts, the others
// once it runs, so the first game downloads only what it shows. One that
// cannot be fetched leaves its file missing, which the game reports and
// plays on with the pictures it has.
//
// Module.vantorReplay (a same-origin path such as "/replay/12.rpl"), when
// the page sets it, is fetched into /tmp/watch.rpl before the program
// starts; the page passes that file to the program. A fetch that fails or
// a body over REPLAY_FETCH_LIMIT leaves no file, which the game reports as
// a replay that cannot be read.
(function() {
  var USER = "/user";
  var PAIRING_LINK = "/game/data/icons.vxp";
  var PAIRING_FILE = USER + "/icons.vxp";
  var REPLAY_FILE = "/tmp/watch.rpl";
  var REPLAY_FETCH_LIMIT = 2 << 20;

  var kept = false;       // the folder is read from and written to IndexedDB
  var writing = false;
  var again = false;

  function lost(reason) {
    kept = false;
    if (Module.vantorStorageLost) Module.vantorStorageLost(reason);
  }

  // A write runs once the program has handed the thread back, so a file
  // being replaced (written beside, then renamed) is seen whole. A write
  // that fails (a file went while it read the folder) is tried again; only
  // WRITE_TRIES failures in a row mean the browser does not keep the files.
  var WRITE_TRIES = 3;
  var failures = 0;
  var scheduled = false;
  function write() {
    scheduled = false;
    if (!kept) return;
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function(error) {
      writing = false;
      if (error) {
        if (++failures >= WRITE_TRIES) return lost("the browser refused to store the files");
        again = true;
      } else {
        failures = 0;
        if (Module.vantorPersisted) Module.vantorPersisted();
      }
      if (again) {
        again = false;
        Module.vantorPersist();
      }
    });
  }
  Module.vantorPersist = function() {
    if (!kept || scheduled) return;
    scheduled = true;
    setTimeout(write, 0);
  };

  // The files of the user folder, for the page and its tests.
  Module.vantorUserFiles = function() {
    var found = [];
    (function walk(folder) {
      var names = [];
      try {
        names = FS.readdir(folder);
      } catch (e) {
        return;
      }
      names.forEach(function(name) {
        if (name === "." || name === "..") return;
        var p = folder + "/" + name;
        if (FS.isDir(FS.lstat(p).mode)) walk(p); else found.push(p);
      });
    })(USER);
    return found;
  };

  var SETTINGS_FILE = USER + "/Yolkshaper/config.xml";
  function escapeXml(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  }
  function writeDefaultSettings() {
    var settings = Module.vantorDefaultSettings;
    if (!settings || FS.analyzePath(SETTINGS_FILE).exists) return;
    var xml = '<?xml version="1.0" encoding="UTF-8" ?>\n<VantorXML>\n';
    Object.keys(settings).forEach(function(name) {
      if (/^[A-Za-z][A-Za-z0-9]*$/.test(name) && settings[name])
        xml += "\t<" + name + ">" + escapeXml(settings[name]) + "</" + name + ">\n";
    });
    xml += "</VantorXML>\n";
    try {
      if (!FS.analyzePath(USER + "/Yolkshaper").exists) FS.mkdir(USER + "/Yolkshaper");
      FS.writeFile(SETTINGS_FILE, xml);
    } catch (e) {
      // The game starts from its own defaults.
    }
  }

  // The game's languages with pictures of their own, as data/art-LL.vxp
  // names them (game/lang/language.cpp's codes, small).
  var ART_LANGUAGES = ["de", "es", "fr", "it", "nl", "pt_br"];
  var ART_FOLDER = "/game/data";
  function artLanguageOf(text) {
    var code = String(text || "").toLowerCase().replace(/-/g, "_").replace(/[.@].*$/, "");
    if (ART_LANGUAGES.indexOf(code) >= 0) return code;
    var language = code.split("_")[0];
    for (var i = 0; i < ART_LANGUAGES.length; i++)
      if (ART_LANGUAGES[i] === language || ART_LANGUAGES[i].split("_")[0] === language) return ART_LANGUAGES[i];
    return "";
  }
  // The language the game starts in: the choice stored in config.xml
  // ("System" or a code), else the browser's.
  function startingArtLanguage() {
    var chosen = "";
    try {
      var xml = FS.readFile(SETTINGS_FILE, {encoding : "utf8"});
      var m = /<Language>([^<]*)<\/Language>/.exec(xml);
      if (m) chosen = m[1].trim();
    } catch (e) {
      // No settings yet.
    }
    if (chosen && chosen.toLowerCase() !== "system") return artLanguageOf(chosen);
    return artLanguageOf(typeof navigator === "object" ? navigator.language : "");
  }
  function fetchLanguageArt(code, blocking) {
    var name = "art-" + code + ".vxp";
    if (blocking) addRunDependency("vantor-art-" + code);
    fetch("lang/" + name, {credentials : "same-origin"})
        .then(function(response) { return response.ok ? response.arrayBuffer() : null; })
        .then(function(bytes) {
          if (!bytes) return;
          if (!FS.analyzePath(ART_FOLDER).exists) FS.mkdirTree(ART_FOLDER);
          FS.writeFile(ART_FOLDER + "/" + name, new Uint8Array(bytes));
        })
        .catch(function() {})
        .then(function() {
          if (blocking) removeRunDependency("vantor-art-" + code);
        });
  }
  var startingArt = null;
  function fetchStartingArt() {
    startingArt = startingArtLanguage();
    if (startingArt) fetchLanguageArt(startingArt, true);
  }
  // The other languages' pictures, once the game runs.
  Module.postRun = [].concat(Module.postRun || []);
  Module.postRun.push(function() {
    ART_LANGUAGES.forEach(function(code) {
      if (code !== startingArt) fetchLanguageArt(code, false);
    });
  });

  function readUserFolder() {
    FS.mkdir(USER);
    if (typeof indexedDB === "undefined" || !indexedDB) {
      lost("this browser offers no storage (IndexedDB) here");
      writeDefaultSettings();
      fetchStartingArt();
      return;
    }
    FS.mount(IDBFS, {}, USER);
    addRunDependency("vantor-user-folder");
    var done = false;
    function settle(error) {
      if (done) return;
      done = true;
      if (error) {
        lost("the browser refused its storage (IndexedDB)");
      } else {
        kept = true;
      }
      writeDefaultSettings();
      fetchStartingArt();
      removeRunDependency("vantor-user-folder");
    }
    try {
      FS.syncfs(true, settle);
    } catch (e) {
      settle(e);
    }
  }

  function fetchReplay(path) {
    addRunDependency("vantor-replay");
    var finish = function() { removeRunDependency("vantor-replay"); };
    fetch(path, {cache : "no-store", credentials : "same-origin"})
        .then(function(response) {
          if (!response.ok) return null;
          return response.arrayBuffer();
        })
        .then(function(bytes) {
          if (bytes && bytes.byteLength > 0 && bytes.byteLength <= REPLAY_FETCH_LIMIT)
            FS.writeFile(REPLAY_FILE, new Uint8Array(bytes));
        })
        .catch(function() {})
        .then(finish);
  }

  function linkPairing() {
    try {
      if (FS.analyzePath(PAIRING_LINK).exists) FS.unlink(PAIRING_LINK);
      FS.symlink(PAIRING_FILE, PAIRING_LINK);
    } catch (e) {
      // No data folder: the game reports its missing data itself.
    }
  }

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function() {
    // The page turns touches into the game's pointer itself (play.js); SDL's
    // own mouse events made from the first finger would press twice.
    ENV.SDL_TOUCH_MOUSE_EVENTS = "0";
    // SDL would yield to the browser inside every present as well; the
    // frame's own sleep right after it hands the thread back already, so
    // the page draws the frame then, once, and the frame's work is one
    // stretch between two sleeps.
    ENV.SDL_EMSCRIPTEN_ASYNCIFY = "0";
    // The system's language is the browser's (navigator.language, "pt-BR"
    // as the locale pt_BR.UTF-8); the options screen's choice, when the
    // player made one, still comes first.
    var language = (typeof navigator === "object" && navigator.language) || "";
    if (/^[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*$/.test(language)) {
      var parts = language.split("-");
      ENV.LANG = parts[0].toLowerCase() + (parts[1] && parts[1].length === 2 ? "_" + parts[1].toUpperCase() : "") + ".UTF-8";
    } else {
      ENV.LANG = "C.UTF-8";
    }
    delete ENV.LANGUAGE;
    delete ENV.LC_ALL;
    delete ENV.LC_MESSAGES;
    readUserFolder();
    if (typeof Module.vantorReplay === "string") fetchReplay(Module.vantorReplay);
  });
  var initialised = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function() {
    linkPairing();
    if (initialised) initialised();
  };

  if (typeof window !== "undefined") {
    window.addEventListener("pagehide", function() { Module.vantorPersist(); });
    document.addEventListener("visibilitychange", function() {
      if (document.visibilityState === "hidden") Module.vantorPersist();
    });
  }
})();
