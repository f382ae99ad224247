// The help page's functions, called by the Help program: oc(n) opens chapter n, oa(text)
// lists the chapters that hold every word of text. Links "#cN" open chapter N. The plain view
// of the Help program applies the same rules in help/helppage.cpp.
(function () {
  'use strict';

  function folded(text) {
    return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
  }

  function chapters() {
    return Array.prototype.slice.call(document.querySelectorAll('section[id^="c"]'));
  }

  function resultsSection() {
    var results = document.getElementById('search-results');
    if (!results) {
      results = document.createElement('div');
      results.id = 'search-results';
      document.body.appendChild(results);
    }
    return results;
  }

  function showOnly(shown) {
    chapters().forEach(function (chapter) {
      chapter.style.display = chapter === shown ? 'block' : 'none';
    });
    resultsSection().style.display = shown === resultsSection() ? 'block' : 'none';
    window.scrollTo(0, 0);
  }

  function chapterTitle(chapter) {
    var heading = chapter.querySelector('h1, h2, h3');
    return heading ? heading.textContent : chapter.id;
  }

  window.oc = function (n) {
    var chapter = document.getElementById('c' + n) || document.getElementById('c0') || chapters()[0];
    if (!chapter)
      return;
    showOnly(chapter);
    // The address tells the Help window which chapter shows, so its contents follow the links.
    if (window.history && window.history.replaceState)
      window.history.replaceState(null, '', '#' + chapter.id);
  };

  window.oa = function (text) {
    var words = folded(text).split(/\s+/).filter(function (word) { return word.length > 0; });
    var found = [];
    chapters().forEach(function (chapter, order) {
      var content = folded(chapter.textContent);
      var hits = 0;
      for (var i = 0; i < words.length; ++i) {
        var count = content.split(words[i]).length - 1;
        if (count === 0)
          return;
        hits += count;
      }
      found.push({ chapter: chapter, hits: hits, order: order });
    });
    found.sort(function (a, b) { return b.hits - a.hits || a.order - b.order; });

    var english = document.documentElement.lang === 'en';
    var results = resultsSection();
    results.innerHTML = '';
    var heading = document.createElement('h1');
    heading.textContent = english ? 'Search: ' + text : 'Recherche : ' + text;
    results.appendChild(heading);
    if (found.length === 0) {
      var none = document.createElement('p');
      none.textContent = english ? 'No page holds these words.' : 'Aucune page ne contient ces mots.';
      results.appendChild(none);
    }
    var list = document.createElement('ul');
    found.forEach(function (entry) {
      var item = document.createElement('li');
      var link = document.createElement('a');
      link.href = '#' + entry.chapter.id;
      link.textContent = chapterTitle(entry.chapter);
      item.appendChild(link);
      list.appendChild(item);
    });
    results.appendChild(list);
    showOnly(results);
  };

  document.addEventListener('click', function (event) {
    var link = event.target.closest ? event.target.closest('a') : null;
    var chapter = link ? /^#c(\d+)$/.exec(link.getAttribute('href') || '') : null;
    if (chapter) {
      event.preventDefault();
      window.oc(parseInt(chapter[1], 10));
    }
  });

  document.addEventListener('DOMContentLoaded', function () { window.oc(0); });
})();
