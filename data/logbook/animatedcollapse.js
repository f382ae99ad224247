// Collapsible blocks of the analysis result pages. A block is any element with an id;
// a link calls animatedcollapse.toggle('id'). Uses jQuery's slide effect when jQuery is
// loaded, and shows or hides the block at once otherwise.
var animatedcollapse = (function () {
  'use strict';
  var speed = 200;

  function element(id) {
    return document.getElementById(id);
  }

  function isHidden(block) {
    return block.style.display === 'none' || window.getComputedStyle(block).display === 'none';
  }

  function setShown(id, shown) {
    var block = element(id);
    if (!block) {
      return;
    }
    if (window.jQuery) {
      if (shown) {
        window.jQuery(block).slideDown(speed);
      } else {
        window.jQuery(block).slideUp(speed);
      }
    } else {
      block.style.display = shown ? 'block' : 'none';
    }
  }

  return {
    show: function (id) { setShown(id, true); },
    hide: function (id) { setShown(id, false); },
    toggle: function (id) {
      var block = element(id);
      if (block) {
        setShown(id, isHidden(block));
      }
    },
    // Hides every block whose id starts with `prefix`, e.g. at page load.
    hideAll: function (prefix) {
      var blocks = document.querySelectorAll('[id^="' + prefix + '"]');
      for (var i = 0; i < blocks.length; i++) {
        blocks[i].style.display = 'none';
      }
    }
  };
}());
