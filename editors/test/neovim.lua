-- Neovim with the README's configuration as its init.lua: opening a
-- description starts tessary-lsp with the configured monitors, a second
-- description shares that server, and a byte-order mark read from a file is
-- not written back. Run by editors/test/neovim-test; exits with status 1 on any failure.

local work = os.getenv('WORK')
local failures = {}
-- Neovim 0.10 renamed it; Debian 12 has 0.7.
local clients = vim.lsp.get_clients or vim.lsp.get_active_clients

local function check(condition, what)
  if not condition then table.insert(failures, what) end
  return condition
end

local function finish()
  for _, client in ipairs(clients()) do client.stop() end
  if #failures > 0 then
    io.stderr:write('neovim: ' .. table.concat(failures, '\nneovim: ') .. '\n')
    vim.cmd('cquit 1')
  end
  vim.cmd('qall!')
end

local function attached(buffer)
  local names = {}
  local list = vim.lsp.get_clients and vim.lsp.get_clients({ bufnr = buffer }) or vim.lsp.buf_get_clients(buffer)
  for _, client in pairs(list) do table.insert(names, client.name) end
  return names
end

-- An error anywhere (in the configuration's callback too) is one more failure.
local function run()
  vim.cmd('edit ' .. vim.fn.fnameescape(work .. '/layout.stack'))
  local layout = vim.api.nvim_get_current_buf()
  check(vim.bo.filetype == 'tessary', 'the file type of *.stack is "tessary", not "' .. vim.bo.filetype .. '"')
  check(vim.wait(10000, function() return #vim.diagnostic.get(layout) > 0 end, 20), 'the server publishes a diagnostic')
  local diagnostics = vim.diagnostic.get(layout)
  check(#diagnostics == 1 and diagnostics[1].message == "syntax error at 'windwo'; did you mean 'WINDOW'?",
    'the diagnostic reads ' .. vim.inspect(diagnostics))
  check(vim.deep_equal(attached(layout), { 'tessary' }), 'the buffer has the client "tessary": ' .. vim.inspect(attached(layout)))

  vim.cmd('edit ' .. vim.fn.fnameescape(work .. '/other.stack'))
  local other = vim.api.nvim_get_current_buf()
  check(vim.wait(5000, function() return #attached(other) > 0 end, 20), 'the second description is attached')
  check(#clients() == 1, 'one server for both descriptions, not ' .. #clients())

  -- The monitors of init_options: the window of 1=2560x1440.
  local answers = vim.lsp.buf_request_sync(other, 'textDocument/hover', {
    textDocument = { uri = vim.uri_from_bufnr(other) },
    position = { line = 0, character = 19 },
  }, 5000) or {}
  local shown = ''
  for _, answer in pairs(answers) do
    if answer.result then shown = shown .. answer.result.contents.value end
  end
  check(shown:find('on monitor 1 (2560x1440)', 1, true) ~= nil, 'the hover is at the configured monitor size: ' .. shown)

  -- A byte-order mark: the file is written without it.
  vim.cmd('edit ' .. vim.fn.fnameescape(work .. '/marked.stack'))
  check(not vim.bo.bomb, 'the mark is dropped from the buffer')
  vim.cmd('silent write')
  local file = io.open(work .. '/marked.stack', 'rb')
  local written = file:read('*a')
  file:close()
  check(written == 'MONITOR 1 HSTACK ( WINDOW )\n', 'the file is written without the mark: ' .. vim.inspect(written))
  vim.cmd('edit ' .. vim.fn.fnameescape(work .. '/other.stack'))
  check(not vim.bo.modified, 'a description without a mark is left unchanged')
end

local ok, problem = xpcall(run, debug.traceback)
check(ok, tostring(problem))
finish()
