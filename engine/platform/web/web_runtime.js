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

  function readUserFolder() {
    FS.mkdir(USER);
    if (typeof indexedDB === "undefined" || !indexedDB) {
      lost("this browser offers no storage (IndexedDB) here");
      writeDefaultSettings();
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
