-- Neovim as a user has it: opens a description with a mistake, waits for the
-- server's diagnostic, applies its quick fix, shows a hover and formats the
-- buffer; then opens a file that starts with a byte-order mark. Run by
-- lsp/test/neovim-test; exits with status 1 on any failure.

local server = os.getenv('TESSARY_LSP')
local file = os.getenv('STACK_FILE')
local failures = {}

local function check(condition, what)
  if not condition then table.insert(failures, what) end
  return condition
end

local function finish()
  if #failures > 0 then
    io.stderr:write('neovim: ' .. table.concat(failures, '\nneovim: ') .. '\n')
    vim.cmd('cquit 1')
  end
  vim.cmd('qall!')
end

vim.cmd('filetype on')
vim.cmd('syntax on')
vim.cmd('edit ' .. vim.fn.fnameescape(file))
check(vim.bo.filetype == 'tessary', 'the file type of *.stack is "tessary", not "' .. vim.bo.filetype .. '"')
check(vim.b.current_syntax == 'tessary', 'the syntax file is loaded')

local client = vim.lsp.start_client({ name = 'tessary', cmd = { server }, root_dir = vim.fn.fnamemodify(file, ':h') })
check(client ~= nil, 'the server starts')
vim.lsp.buf_attach_client(0, client)

-- The mistake: line 2 (0-based 1) after a comment with non-ASCII letters, column 19.
local diagnostics = {}
vim.wait(10000, function()
  diagnostics = vim.diagnostic.get(0)
  return #diagnostics > 0
end, 20)
if check(#diagnostics == 1, 'one diagnostic, not ' .. #diagnostics) then
  local d = diagnostics[1]
  check(d.lnum == 1 and d.col == 19, 'the diagnostic stands at 1:19, not ' .. d.lnum .. ':' .. d.col)
  check(d.message == "syntax error at 'windwo'; did you mean 'WINDOW'?", 'the message reads ' .. d.message)
  check(d.severity == vim.diagnostic.severity.ERROR, 'it is an error')
end

-- The quick fix, chosen as a user would pick the first offered.
vim.ui.select = function(items, _, on_choice) on_choice(items[1], 1) end
vim.api.nvim_win_set_cursor(0, { 2, 20 })
vim.lsp.buf.code_action()
check(vim.wait(5000, function() return vim.fn.getline(2):find('window', 1, true) ~= nil end, 20),
  'the quick fix writes "window": ' .. vim.fn.getline(2))
check(vim.wait(5000, function() return #vim.diagnostic.get(0) == 0 end, 20), 'the fixed description has no diagnostic')

-- A hover on the second window: its group, size and grid file section in a floating window.
vim.api.nvim_win_set_cursor(0, { 2, 29 })
vim.lsp.buf.hover()
local shown = ''
vim.wait(5000, function()
  for _, win in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(win).relative ~= '' then
      shown = table.concat(vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(win), 0, -1, false), '\n')
      return true
    end
  end
  return false
end, 20)
check(shown:find('group 2', 1, true) ~= nil, 'the hover names group 2: ' .. shown)
check(shown:find('1280x1080 at (640, 0) on monitor 1 (1920x1080)', 1, true) ~= nil, 'the hover gives the size: ' .. shown)
check(shown:find('GridRight     = [Monitor1Right]', 1, true) ~= nil, 'the hover shows the grid section: ' .. shown)
vim.api.nvim_win_set_cursor(0, { 1, 0 })

-- Formatting the buffer.
vim.lsp.buf.formatting_sync(nil, 5000)
local lines = vim.api.nvim_buf_get_lines(0, 0, -1, false)
local expected = { '# Gr\u{f6}\u{df}e \u{2713}', 'MONITOR 1 HSTACK ( WINDOW WINDOW 2 ) # two', '' , 'MONITOR 2 VSTACK ( WINDOW )' }
check(vim.deep_equal(lines, expected), 'the formatted buffer reads:\n' .. table.concat(lines, '\n'))

-- A file that starts with a byte-order mark: Neovim hides it and sends the
-- text without it (the file type then drops it when the file is written);
-- the server still says the converter refuses the file as it is saved.
vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('MARKED_FILE')))
check(vim.api.nvim_buf_get_lines(0, 0, 1, false)[1]:sub(1, 3) ~= '\239\187\191', 'Neovim keeps the mark out of the text')
vim.lsp.buf_attach_client(0, client)
local marked = {}
vim.wait(10000, function()
  marked = vim.diagnostic.get(0)
  return #marked > 0
end, 20)
if check(#marked == 1, 'one diagnostic of the mark, not ' .. #marked) then
  check(marked[1].lnum == 0 and marked[1].col == 0, 'the mark is reported at 0:0, not ' .. marked[1].lnum .. ':' .. marked[1].col)
  check(marked[1].message:find('byte-order mark', 1, true) ~= nil, 'the message names the mark: ' .. marked[1].message)
end

vim.lsp.stop_client(client)
finish()
