// The page around the browser game: starting it (with a replay to watch
// when the address names one), the canvas kept the size of the page at the
// screen's own density, full screen, touch, the page's own notices, a
// hidden tab told to the game as a lost focus, and the end of the game.
//
// Touch (the game itself knows the mouse, keys and pads; SDL's own mouse
// events made from touches are switched off, web_runtime.js):
//   one finger      a left press where it lands; once it moves, the point
//                   it reports stays LIFT_LOGICAL_PX above it, so a dragged
//                   formation shows above the finger, and lands where it
//                   shows when the finger lifts
//   a second finger's tap, while the first is down: a right click (turns
//                   the formation in hand)
//   a finger on the formation in hand (within HAND_REACH_LOGICAL_PX of the
//                   point it follows; the game says whether one is held,
//                   PlayHandHeld): a tap turns it; a drag carries it, lifted
//                   as above, and where the finger lifts is a left click (a
//                   cell puts it down, its nest puts it back, another nest
//                   swaps)
//   the page's buttons (shown once the device is touched): Turn (a right
//                   click), Undo (Backspace), Menu (Escape: the game menu
//                   in play, back elsewhere), Keys (the screen's keyboard,
//                   for a name: what it types reaches the game as keys)
// A device with a touch screen starts the game with --touch, so its own
// instructions tell these gestures.
"use strict";

(function() {
  var LOGICAL_WIDTH = 800, LOGICAL_HEIGHT = 600;
  var LIFT_LOGICAL_PX = 64;   // how far above the finger a drag points, in the game's pixels
  var LIFT_MIN_CSS_PX = 44;   // but at least a fingertip's height
  var DRAG_START_CSS_PX = 8;  // a finger that moves less is a tap
  var TAP_MS = 350;           // a finger down for less (and not moved) is a tap
  var HAND_REACH_LOGICAL_PX = 60;  // a finger this near the held formation's point is on it
  var NOTICE_MS = 12000;      // how long the page's own notice shows

  var canvas = document.getElementById("canvas");
  var statusLine = document.getElementById("status");
  var noticeLine = document.getElementById("notice");
  var stage = document.getElementById("stage");
  var params = new URLSearchParams(location.search);
  // The right button turns a formation; the page's menu must not open.
  canvas.addEventListener("contextmenu", function(e) { e.preventDefault(); });
  var told = {};

  // One line of the page's own, each reason once.
  function notice(key, text) {
    if (told[key]) return;
    told[key] = true;
    noticeLine.textContent = text;
    console.warn("Yolkshaper: " + text);
    setTimeout(function() {
      if (noticeLine.textContent === text) noticeLine.textContent = "";
    }, NOTICE_MS);
  }

  // --- the program and its start ------------------------------------------
  var args = [];
  var touchScreen = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
  if (touchScreen) args.push("--touch");
  var replay = params.get("replay");
  if (replay !== null) {
    // Only a path of this site: the page fetches nothing from elsewhere.
    if (/^\/(?!\/)[^\\]*$/.test(replay)) {
      window.Module = {vantorReplay : replay};
    } else {
      window.Module = {};
    }
    args.push("--watch", "/tmp/watch.rpl");
  } else {
    window.Module = {};
  }
  var Module = window.Module;
  Module.canvas = canvas;
  Module.arguments = args;
  Module.print = function(text) { console.log(text); };
  Module.printErr = function(text) { console.warn(text); };
  Module.vantorStorageLost = function(reason) {
    notice("storage", "Nothing can be saved in this browser: " + reason + ". The game plays on.");
  };
  Module.setStatus = function(text) {
    statusLine.textContent = text;
    statusLine.hidden = !text;
  };
  Module.monitorRunDependencies = function() {};
  Module.onRuntimeInitializedPage = null;
  Module.onAbort = function(what) {
    statusLine.hidden = false;
    statusLine.textContent = "The game stopped: " + what;
  };
  // "Exit" on the main menu ends the program: the page says so and offers
  // a new start (the game's files are written through already).
  Module.onExit = function() {
    if (Module.vantorPersist) Module.vantorPersist();
    document.getElementById("ended").hidden = false;
    if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
  };
  document.getElementById("again").addEventListener("click", function() {
    location.href = location.pathname;
  });
  window.addEventListener("load", function() { window.vantorPageLoaded = performance.now(); });
  // Settings the page knows better than the game's defaults: the score
  // server is the site the page came from, or the host[:port] a page
  // hosted elsewhere names in its meta "yolkshaper-score-server", and so is
  // its scores page (written into a new config.xml only, never over a
  // player's own).
  if (location.protocol === "http:" || location.protocol === "https:") {
    var named = document.querySelector('meta[name="yolkshaper-score-server"]');
    var host = named ? named.getAttribute("content").trim() : "";
    if (!/^[A-Za-z0-9.-]+(:[0-9]{1,5})?$/.test(host)) host = location.host;
    Module.vantorDefaultSettings = {ScoreServerHost : host, ScoresPageAddress : location.protocol + "//" + host + "/"};
  }
  Module.postRun = [function() {
    window.vantorReady = performance.now();
    statusLine.hidden = true;
    canvas.focus();
    fitCanvas();
  }];

  // --- the canvas: the page's size at the screen's density ------------------
  // SDL keeps the canvas's drawing size at its CSS size times the density
  // when the browser window resizes; the game's own size changes (its
  // window sizes make no sense in a page) are put back the same way.
  function fitCanvas() {
    var ratio = window.devicePixelRatio || 1;
    var rect = canvas.getBoundingClientRect();
    var want = Math.floor(rect.width * ratio), wantHeight = Math.floor(rect.height * ratio);
    if (canvas.width !== want || canvas.height !== wantHeight) window.dispatchEvent(new Event("resize"));
  }
  new MutationObserver(function() { setTimeout(fitCanvas, 0); })
      .observe(canvas, {attributes : true, attributeFilter : [ "width", "height" ]});
  window.addEventListener("resize", function() { setTimeout(fitCanvas, 50); });

  // --- full screen: F6 and the button, through the page's Fullscreen API ---
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen({navigationUI : "hide"}).catch(function(e) {
        notice("fullscreen", "The browser refused full screen: " + e.message);
      });
    }
  }
  document.getElementById("fullscreen").addEventListener("click", function(e) {
    toggleFullscreen();
    canvas.focus();
  });
  window.addEventListener("keydown", function(e) {
    if (e.key === "F6" || e.code === "F6") {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) toggleFullscreen();
    }
  }, true);
  window.addEventListener("keyup", function(e) {
    if (e.key === "F6" || e.code === "F6") {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  }, true);
  document.addEventListener("fullscreenchange", function() { setTimeout(fitCanvas, 50); });

  // --- a hidden tab: the game pauses as when its window loses the focus ----
  // (a browser may hide a tab without taking the focus from its window).
  // Shown again with the focus still there, the browser tells no focus of
  // its own: the game is told, or it would go on at an unfocused window's
  // slower pace.
  var blurredByHiding = false;
  document.addEventListener("visibilitychange", function() {
    if (document.visibilityState === "hidden") {
      blurredByHiding = true;
      window.dispatchEvent(new FocusEvent("blur"));
    } else if (blurredByHiding) {
      blurredByHiding = false;
      if (document.hasFocus()) window.dispatchEvent(new FocusEvent("focus"));
    }
  });

  // --- touch -----------------------------------------------------------------
  var touchHelp = document.getElementById("touch-help");
  var helpButton = document.getElementById("help");
  var first = null;     // {id, startX, startY, lifted, x, y}: the finger that points
  var seconds = {};     // other fingers down: id -> time down

  function pictureScale() {
    var rect = canvas.getBoundingClientRect();
    return Math.min(rect.width / LOGICAL_WIDTH, rect.height / LOGICAL_HEIGHT) || 1;
  }
  function mouse(type, x, y, button) {
    var init = {bubbles : true, cancelable : true, clientX : x, clientY : y, screenX : x, screenY : y,
                button : button, buttons : type === "mouseup" ? 0 : (button === 2 ? 2 : 1), view : window};
    canvas.dispatchEvent(new MouseEvent(type, init));
  }
  function key(code, keyName, keyCode) {
    var init = {bubbles : true, cancelable : true, code : code, key : keyName, keyCode : keyCode, which : keyCode};
    window.dispatchEvent(new KeyboardEvent("keydown", init));
    window.dispatchEvent(new KeyboardEvent("keyup", init));
  }
  function rightClick() {
    var x = first ? first.x : lastX, y = first ? first.y : lastY;
    mouse("mousedown", x, y, 2);
    mouse("mouseup", x, y, 2);
  }
  var lastX = 0, lastY = 0;
  function pointAt(f, touch) {
    var dx = touch.clientX - f.startX, dy = touch.clientY - f.startY;
    if (!f.lifted && dx * dx + dy * dy >= DRAG_START_CSS_PX * DRAG_START_CSS_PX) f.lifted = true;
    var lift = f.lifted ? Math.max(LIFT_MIN_CSS_PX, LIFT_LOGICAL_PX * pictureScale()) : 0;
    f.x = touch.clientX;
    f.y = Math.max(canvas.getBoundingClientRect().top, touch.clientY - lift);
    lastX = f.x;
    lastY = f.y;
  }
  function firstTouch() {
    document.body.classList.add("touched");
    helpButton.hidden = false;
    document.getElementById("touch-buttons").hidden = false;
    if (!told.touchHelp) {
      told.touchHelp = true;
      touchHelp.hidden = false;
    }
  }
  function handHeld() {
    try {
      return typeof Module._PlayHandHeld === "function" && Module._PlayHandHeld() === 1;
    } catch (e) {
      return false;
    }
  }
  canvas.addEventListener("touchstart", function(e) {
    e.preventDefault();
    if (!document.body.classList.contains("touched")) firstTouch();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      if (!first) {
        var reach = HAND_REACH_LOGICAL_PX * pictureScale();
        var dx = t.clientX - lastX, dy = t.clientY - lastY;
        var onHand = handHeld() && dx * dx + dy * dy <= reach * reach;
        first = {id : t.identifier, startX : t.clientX, startY : t.clientY, lifted : false, x : 0, y : 0,
                 down : performance.now(), onHand : onHand};
        if (onHand) {
          // A tap or a carry, told when the finger lifts or moves.
          first.x = lastX;
          first.y = lastY;
          continue;
        }
        pointAt(first, t);
        mouse("mousemove", first.x, first.y, 0);
        mouse("mousedown", first.x, first.y, 0);
      } else {
        seconds[t.identifier] = performance.now();
      }
    }
  }, {passive : false});
  canvas.addEventListener("touchmove", function(e) {
    e.preventDefault();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      if (first && t.identifier === first.id) {
        var x = lastX, y = lastY;
        pointAt(first, t);
        if (first.onHand && !first.lifted) {
          lastX = x;  // not a carry yet: the formation stays
          lastY = y;
          continue;
        }
        mouse("mousemove", first.x, first.y, 0);
      }
    }
  }, {passive : false});
  function touchEnd(e) {
    e.preventDefault();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      if (first && t.identifier === first.id) {
        var f = first;
        first = null;
        if (f.onHand) {
          if (e.type !== "touchend") continue;
          if (f.lifted) {
            pointAt(f, t);
            mouse("mousemove", f.x, f.y, 0);
            mouse("mousedown", f.x, f.y, 0);
            mouse("mouseup", f.x, f.y, 0);
          } else {
            rightClick();
          }
          continue;
        }
        if (e.type === "touchend") pointAt(f, t);
        mouse("mousemove", f.x, f.y, 0);
        mouse("mouseup", f.x, f.y, 0);
      } else if (t.identifier in seconds) {
        var quick = performance.now() - seconds[t.identifier] < TAP_MS;
        delete seconds[t.identifier];
        if (quick && e.type === "touchend") rightClick();
      }
    }
  }
  canvas.addEventListener("touchend", touchEnd, {passive : false});
  canvas.addEventListener("touchcancel", touchEnd, {passive : false});

  helpButton.addEventListener("click", function() { touchHelp.hidden = !touchHelp.hidden; });
  document.getElementById("touch-help-close").addEventListener("click", function() {
    touchHelp.hidden = true;
    canvas.focus();
  });
  function pageButton(id, action) {
    var b = document.getElementById(id);
    b.addEventListener("touchstart", function(e) {
      e.preventDefault();
      action();
    }, {passive : false});
    b.addEventListener("click", action);
  }
  // --- the screen's keyboard: a text field the game's keys come through ----
  // A real keyboard's keys reach the game as they are (they bubble up to
  // the window, where SDL listens); a screen keyboard that only says what
  // it typed (keydown 229, no keypress) is passed on character by character.
  var typing = document.getElementById("typing");
  var composed = false;  // the last key came from a screen keyboard
  typing.addEventListener("keydown", function(e) { composed = e.keyCode === 229 || e.key === "Unidentified"; });
  typing.addEventListener("input", function(e) {
    if (composed && e.inputType === "insertText" && e.data) {
      for (var i = 0; i < e.data.length; i++) {
        var c = e.data.charCodeAt(i);
        window.dispatchEvent(new KeyboardEvent("keypress", {bubbles : true, cancelable : true, key : e.data[i],
                                                            charCode : c, keyCode : c, which : c}));
      }
    } else if (composed && e.inputType === "deleteContentBackward") {
      key("Backspace", "Backspace", 8);
    }
    typing.value = "";
  });
  typing.addEventListener("change", function() {
    if (composed) key("Enter", "Enter", 13);
    typing.value = "";
  });
  // A plain click (which a tap makes too): browsers bring up their
  // keyboard only for a focus within the tap's own activation.
  document.getElementById("keys").addEventListener("click", function() {
    typing.focus({preventScroll : true});
  });
  pageButton("turn", rightClick);
  pageButton("undo", function() { key("Backspace", "Backspace", 8); });
  pageButton("menu", function() { key("Escape", "Escape", 27); });
})();
