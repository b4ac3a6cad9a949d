-- Each case of tests/highlighting/cases.txt written to a file and opened in
-- Neovim with the syntax file of editors/vim: every byte Neovim shows must be
-- coloured as the class of the scanner's token there. Run by
-- editors/test/highlighting-test; exits with status 1 on any failure.

local work = os.getenv('WORK')
local failures = {}

-- The classes each syntax group may stand for.
local classes = {
  tessaryMonitor = 'K', tessaryStack = 'K', tessaryWindow = 'K',
  tessaryWeight = 'N', tessaryFixedSize = 'DF', tessaryParenthesis = 'P',
  tessaryComment = 'C', tessaryError = 'X', tessaryUnread = 'U', [''] = '.',
}

local function unescaped(line)
  local named = { r = '\r', n = '\n', t = '\t', ['\\'] = '\\' }
  return (line:gsub('\\(x%x%x)', function(x) return string.char(tonumber(x:sub(2), 16)) end)
    :gsub('\\([rnt\\])', named))
end

local function cases()
  local found = {}
  for line in io.lines(os.getenv('CASES')) do
    local text = line:match('^text: (.*)$')
    if text then table.insert(found, { text = unescaped(text) }) end
    local bytes = line:match('^bytes: (.*)$')
    if bytes then found[#found].classes = bytes end
  end
  return found
end

-- Bytes as Neovim reads them: the file as written, the line breaks as it finds them.
local function check(case, number)
  local path = work .. '/case' .. number .. '.stack'
  local file = io.open(path, 'wb')
  file:write(case.text)
  file:close()
  vim.cmd('edit! ' .. vim.fn.fnameescape(path))
  if vim.bo.syntax ~= 'tessary' then
    table.insert(failures, path .. ': the syntax is "' .. vim.bo.syntax .. '"')
    return
  end
  for line = 1, vim.fn.line('$') do
    local start = vim.fn.line2byte(line) - 1
    for column = 1, #vim.fn.getline(line) do
      local group = vim.fn.synIDattr(vim.fn.synID(line, column, 1), 'name')
      local offset = start + column
      local expected = case.classes:sub(offset, offset)
      local allowed = classes[group] or '?'
      if not allowed:find(expected, 1, true) then
        table.insert(failures, string.format('%s byte %d: %s, where the scanner reads %s', vim.inspect(case.text), offset - 1,
          group == '' and 'no group' or group, expected))
        return  -- the first wrong byte of a case says enough
      end
    end
  end
end

vim.cmd('filetype on')
vim.cmd('syntax on')
-- The file as it is, not as Neovim would write it back.
vim.o.fixendofline = false
local all = cases()
if #all == 0 then table.insert(failures, 'no case in ' .. os.getenv('CASES')) end
for number, case in ipairs(all) do
  local ok, problem = pcall(check, case, number)
  if not ok then table.insert(failures, tostring(problem)) end
end
if #failures > 0 then
  io.stderr:write('highlighting: ' .. table.concat(failures, '\nhighlighting: ') .. '\n')
  vim.cmd('cquit 1')
end
vim.cmd('qall!')
